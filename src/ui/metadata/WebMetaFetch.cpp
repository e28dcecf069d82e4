/*
 * Fetches one answer synchronously. The address is checked first; then a GET with a basic
 * Authorization header runs inside a local event loop that quits when the reply finishes. Incoming
 * data is gathered as it arrives. A declared Content-Length and the gathered size are both held
 * against kWebMetaAnswerMax, and the reply is aborted once either exceeds it. The outcome becomes
 * a TWebAnswer whose Error gives the first reason it is unusable, with Body filled only for status
 * 200.
 */
#include "WebMetaFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

#include "QtText.h"
#include "WebMetadata.h"

namespace velmora {

TWebAnswer FetchWebMeta(QNetworkAccessManager& network, const std::string& url, const std::string& user,
                        const std::string& password, int timeoutMs) {
    TWebAnswer answer;
    if (!WebMetaAddressAllowed(url)) {
        answer.Error = "only HTTPS addresses (or HTTP to this computer) are asked with a password";
        return answer;
    }
    QNetworkRequest request{QUrl(Q(url), QUrl::StrictMode)};
    // With manual redirects a 3xx answer comes back as its own status, so it ends as an "HTTP
    // status" error rather than a second request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(timeoutMs);
    // The header value is "Basic " followed by the Base64 of "user:password".
    const QByteArray credentials = QByteArray::fromStdString(user + ":" + password).toBase64();
    request.setRawHeader("Authorization", "Basic " + credentials);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    const auto take = [&] {
        body += reply->readAll();
        // The tooLarge test makes the abort happen once, even if more data or a second size check
        // arrives before the reply ends.
        if (static_cast<size_t>(body.size()) > kWebMetaAnswerMax && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toULongLong() > kWebMetaAnswerMax && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so entering the loop then
    // would never return.
    if (!reply->isFinished()) loop.exec();
    // Takes any data still buffered after the last readyRead; after an abort the partial body is
    // left alone.
    if (!tooLarge) take();
    answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge) {
        answer.Error = "the answer is larger than 1 MB";
    } else if (reply->error() == QNetworkReply::OperationCanceledError ||
               reply->error() == QNetworkReply::TimeoutError) {
        answer.Error = "no answer in time";  // Qt 6.4 reports a time-out as cancelled
    } else if (answer.Status != 200) {
        // Status 0 means no HTTP answer arrived, so Qt's own error text is the reason.
        answer.Error =
            answer.Status != 0 ? "HTTP status " + std::to_string(answer.Status) : S(reply->errorString());
    } else {
        answer.Body = body.toStdString();
    }
    return answer;
}

}  // namespace velmora
