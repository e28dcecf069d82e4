#pragma once
// One GET of a ".meta" file from the web editing service, with basic
// authentication (RFC 7617). The password is sent only where
// WebMetaAddressAllowed holds (HTTPS, or HTTP to this machine); redirects
// are not followed, so it cannot be carried elsewhere. Answers larger than
// kWebMetaAnswerMax are cut off and refused.
#include <functional>
#include <string>

class QNetworkAccessManager;

namespace velmora {

struct TWebAnswer {
    int Status = 0;     // the HTTP status; 0 when there was none
    std::string Body;   // only with status 200
    std::string Error;  // why there is no usable answer
};

TWebAnswer FetchWebMeta(QNetworkAccessManager& network, const std::string& url, const std::string& user,
                        const std::string& password, int timeoutMs);

}  // namespace velmora
