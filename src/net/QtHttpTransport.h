#pragma once
// The HTTP client over Qt Network (the update, the map service and the map
// repository). Transfers run on the calling thread in a local event loop,
// so a window stays responsive and its Abort button is served while a file
// arrives.
//
// Addresses: HTTPS with the system's certificate checks; plain HTTP only to
// the loopback addresses (a local test server). Redirects are followed only
// to addresses that pass the same rule.
#include <QtGlobal>
#include <memory>
#include <string>

#include "HttpTransport.h"

class QCoreApplication;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace velmora {

class TQtHttpTransport : public IHttpTransport {
public:
    static constexpr int kDefaultTimeoutMs = 20000;
    static constexpr const char* kUserAgent = "Velmora";

    explicit TQtHttpTransport(int timeoutMs = kDefaultTimeoutMs);
    ~TQtHttpTransport() override;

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

}  // namespace velmora
