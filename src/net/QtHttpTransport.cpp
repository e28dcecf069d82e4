/*
 * Fetches a single URL over Qt Network for a caller that wants the body in pieces. Get checks the
 * address, starts the request and runs a local event loop until the reply finishes. Signal
 * handlers on the reply stream each chunk to the sink and report progress; they stop the transfer
 * when the size limit, the sink or a redirect check says so. The reason recorded for stopping,
 * together with Qt's error and the HTTP status, then picks the returned result. Abort may be
 * called from inside the loop and stops the reply in flight.
 */
#include "QtHttpTransport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>


namespace velmora {

TQtHttpTransport::TQtHttpTransport(int timeoutMs)
    : timeoutMs_(timeoutMs), manager_(std::make_unique<QNetworkAccessManager>()) {}

TQtHttpTransport::~TQtHttpTransport() = default;

// A host other than "localhost" is parsed as an IP literal; a name such as "example.test" gives a
// null address and is refused.
bool TQtHttpTransport::AddressAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

// Get clears aborted_ when it starts, so an Abort made before a transfer begins has no effect on
// it.
void TQtHttpTransport::Abort() {
    aborted_ = true;
    if (reply_ != nullptr) reply_->abort();
}

TFetchResult TQtHttpTransport::Get(const std::string& address, uint64_t maxBytes, const TSink& sink,
                                     const TProgress& progress) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!AddressAllowed(url)) return {0, TFetchError::feAddress, address};
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    request.setTransferTimeout(timeoutMs_);
    // With this policy a redirect waits until the redirected handler emits redirectAllowed;
    // otherwise the reply is aborted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    aborted_ = false;
    QNetworkReply* reply = manager_->get(request);
    reply_ = reply;
    // The first stop reason wins: the readyRead handler ignores data once stop is set.
    enum { kNone, kTooLarge, kWrite, kRedirect } stop = kNone;
    uint64_t received = 0;
    const auto status = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    const auto halt = [&](decltype(stop) why) {
        stop = why;
        reply->abort();
    };
    // The handlers capture locals by reference, so they must never run after Get returns; the
    // disconnect below ensures this.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& to) {
        if (AddressAllowed(to)) {
            emit reply->redirectAllowed();
        } else {
            halt(kRedirect);
        }
    });
    // Refuses an oversized body before it arrives, for example a Content-Length of 1500 with
    // maxBytes 1000.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (status() == 200 && length.isValid() && length.toULongLong() > maxBytes) halt(kTooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // Data is read even when it is ignored, so a non-200 body or the data after a stop is
        // drained and not buffered.
        const QByteArray data = reply->readAll();
        if (stop != kNone || status() != 200) return;
        received += uint64_t(data.size());
        if (received > maxBytes) return halt(kTooLarge);
        if (sink && !sink(std::string_view(data.constData(), size_t(data.size())))) halt(kWrite);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 done, qint64 total) {
        // Example: done 250 of total 1000 reports 25; an unknown total (-1 or 0) reports nothing.
        if (progress && total > 0 && status() == 200) progress(int(done * 100 / total));
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would never emit finished again, so the loop is skipped.
    if (!reply->isFinished()) loop.exec();
    reply_ = nullptr;
    reply->disconnect();
    // Deletion is deferred, so the reply's status, error and redirect target can still be read
    // below.
    reply->deleteLater();

    TFetchResult result;
    result.Status = status();
    // An abort is checked first, because halt also aborts the reply and Qt then reports a
    // cancellation.
    if (aborted_) return {result.Status, TFetchError::feAborted, {}};
    if (stop == kTooLarge) return {result.Status, TFetchError::feTooLarge, {}};
    if (stop == kWrite) return {result.Status, TFetchError::feWrite, {}};
    if (stop == kRedirect)
        return {result.Status, TFetchError::feAddress,
                reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().toString().toStdString()};
    const QNetworkReply::NetworkError error = reply->error();
    // An HTTP answer other than 200 is a status, whatever Qt calls it; a 200
    // whose transfer broke off is a failure, never a complete file.
    if (result.Status != 0 && result.Status != 200) return result;
    if (error == QNetworkReply::NoError) return result;
    result.Detail = reply->errorString().toStdString();
    // Qt reports a transfer time-out as a cancellation.
    result.Error = error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError
                       ? TFetchError::feTimeout
                       : TFetchError::feSocket;
    return result;
}

TNetworkApplication::TNetworkApplication() {
    // QCoreApplication keeps argc by reference and argv by pointer. Both are members declared
    // before app_, so they are destroyed after it.
    if (QCoreApplication::instance() == nullptr) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
}

TNetworkApplication::~TNetworkApplication() = default;

}  // namespace velmora
