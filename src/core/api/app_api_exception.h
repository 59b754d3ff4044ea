#pragma once

#include "core/utils/json.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace dovrenta {

// Application error codes. Codes the service sends in an envelope pass on
// unchanged, whether listed here or not.
namespace app_error_code {
inline constexpr int successWithoutNews = 100;
inline constexpr int badRequest = 200;
inline constexpr int validationFailed = 201;
inline constexpr int notSignedIn = 210;
inline constexpr int forbidden = 211;
inline constexpr int demoReadOnly = 212;
inline constexpr int serviceFailure = 300;
inline constexpr int notFound = 310;
inline constexpr int noUsableAnswer = 900;
// Made before sending: the request needs a restaurant and none is chosen yet.
inline constexpr int noRestaurant = 901;

// 210 and 211: the session has ended.
constexpr bool isSessionEnded(int code)
{
    return code == notSignedIn || code == forbidden;
}
} // namespace app_error_code

// The one failure of the API layer: the text shown to the user, the
// application error code and the envelope's field errors (a JSON list).
class AppApiException : public std::exception {
public:
    AppApiException(QString message, int code, Json errors = Json::array());

    const QString& message() const { return message_; }
    int code() const { return code_; }
    const Json& errors() const { return errors_; }
    // The HTTP status of the answer that carried the failure; none when no
    // answer came or the failure was made before sending.
    const std::optional<int>& httpStatus() const { return httpStatus_; }
    void setHttpStatus(std::optional<int> status) { httpStatus_ = status; }
    // Whether an answer came that is not the service's readable envelope (a
    // page, a text, an object without its status or with an unreadable one):
    // it does not say what the service made of the request.
    bool answerUnreadable() const { return answerUnreadable_; }
    void setAnswerUnreadable(bool unreadable) { answerUnreadable_ = unreadable; }
    // Whether the connection was refused because the peer's certificate was
    // (a wrong host, an expired or self-signed certificate, an interception):
    // no answer was read, yet the device is not known to be offline.
    bool peerUntrusted() const { return peerUntrusted_; }
    void setPeerUntrusted(bool untrusted) { peerUntrusted_ = untrusted; }
    // Whether an earlier send of the request may have reached the service
    // (the client sent it again at once after a connection closed before its
    // answer): a refusal of the last send does not say the request was not applied.
    bool earlierSendMayHaveLanded() const { return earlierSendMayHaveLanded_; }
    void setEarlierSendMayHaveLanded(bool landed) { earlierSendMayHaveLanded_ = landed; }

    // "AppApiException(<code>): <message>"
    QString toString() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    int code_;
    Json errors_;
    std::optional<int> httpStatus_;
    bool answerUnreadable_ = false;
    bool peerUntrusted_ = false;
    bool earlierSendMayHaveLanded_ = false;
    std::string what_;
};

// Refuses on this device an action the signed-in user has no right to: shows
// the refusal as the client shows the service's, then throws it as code 211.
[[noreturn]] void refuseWithoutPermission();

} // namespace dovrenta
