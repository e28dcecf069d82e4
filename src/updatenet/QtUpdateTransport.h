#pragma once
// The update's HTTP client over Qt Network. Transfers run on the calling
// thread in a local event loop, so a window stays responsive and its Abort
// button is served while a file arrives.
//
// Addresses: HTTPS with the system's certificate checks; plain HTTP only to
// the loopback addresses (a local test server). Redirects are followed only
// to addresses that pass the same rule.
#include <QtGlobal>
#include <memory>
#include <string>

#include "UpdateTransport.h"

class QCoreApplication;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace velmora {

class TQtUpdateTransport : public IUpdateTransport {
public:
    static constexpr int kDefaultTimeoutMs = 20000;
    static constexpr const char* kUserAgent = "Velmora Update";

    explicit TQtUpdateTransport(int timeoutMs = kDefaultTimeoutMs);
    ~TQtUpdateTransport() override;

    TFetchResult Get(const std::string& url, uint64_t maxBytes, const TSink& sink,
                     const TProgress& progress) override;
    void Abort() override;

    static bool AddressAllowed(const QUrl& url);

private:
    int timeoutMs_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QNetworkReply* reply_ = nullptr;
    bool aborted_ = false;
};

// A QCoreApplication for a program that has none (velmora-cli): the
// network classes need one. Uses the one that exists.
class TNetworkApplication {
public:
    TNetworkApplication();
    ~TNetworkApplication();

private:
    char arg0_[12] = "velmora-cli";
    char* argv_[2] = {arg0_, nullptr};
    int argc_ = 1;
    std::unique_ptr<QCoreApplication> app_;
};

// The installed program that a program row of the definition replaces, and
// the copier that replaces it: both beside the running program.
std::string InstalledProgramFile();
std::string UpdateCopierFile();
// Starts the copier for the new program `staged` without waiting; it waits
// for process `pid` to end. False, with the system's text in *error, when it
// can't be started.
bool StartUpdateCopier(const std::string& staged, const std::string& programFile, qint64 pid, std::string* error);
// Runs the copier and waits for it; its exit status, -1 when it can't be
// started (the system's text in *error). Its messages go to `output`.
int RunUpdateCopier(const std::string& staged, const std::string& programFile, std::string* output);

// The update folder's address as the desktop program's settings file holds
// it (read only); kDefaultUpdateAddress when it holds none.
std::string StoredUpdateAddress();

}  // namespace velmora
