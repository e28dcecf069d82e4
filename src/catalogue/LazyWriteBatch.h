#pragma once
// Holds a database in LazyWrite mode for the length of one command, so that
// the index files are written once at its end instead of once per entry.
#include "KVL_GeoDB.h"

namespace velmora {

class TLazyWriteBatch {
public:
    // Joins a batch the caller already holds open instead of ending it early.
    explicit TLazyWriteBatch(TGeoDB& db) : db_(db), owned_(!db.LazyWrite()) {
        if (owned_) db_.SetLazyWrite(true);
    }
    // Ends the batch; failures to write reach the caller.
    void Commit() {
        if (!owned_) return;
        owned_ = false;
        db_.SetLazyWrite(false);
    }
    // On an exception the batch is ended quietly: the exception in flight is
    // the one to report, and the next open repairs what could not be written.
    ~TLazyWriteBatch() {
        if (!owned_) return;
        try {
            db_.SetLazyWrite(false);
        } catch (...) {
        }
    }
    TLazyWriteBatch(const TLazyWriteBatch&) = delete;
    TLazyWriteBatch& operator=(const TLazyWriteBatch&) = delete;

private:
    TGeoDB& db_;
    bool owned_;
};

}  // namespace velmora
