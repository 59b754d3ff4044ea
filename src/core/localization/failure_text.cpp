/*
 * Turns an exception into a sentence for the user and, separately, into a log entry with the
 * technical details. Both functions rethrow the pointer inside a try block and let the catch
 * clauses sort it by type, so neither lets the examined exception escape.
 */
#include "core/localization/failure_text.h"

#include "core/api/api_diagnostics_logger.h"
#include "core/api/app_api_exception.h"
#include "core/localization/api_message_texts.h"
#include "core/localization/app_translations.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace dovrenta {

namespace {

QString unexpectedFailureText(const AppTranslations& texts)
{
    return texts.t("common.error.unexpected", "Something went wrong. Please try again.");
}

QString typeName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. When it
    // fails, the raw type name is used.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
}

} // namespace

QString failureText(const AppTranslations& texts, std::exception_ptr error)
{
    // Rethrowing a null pointer is undefined behaviour, so it has to be caught before the try
    // block.
    if (!error) {
        return unexpectedFailureText(texts);
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppApiException& failure) {
        // A message of spaces alone counts as none, so the user never sees an empty error.
        return failure.message().trimmed().isEmpty() ? unexpectedFailureText(texts)
                                                     : translatedApiMessage(texts, failure.message());
    } catch (...) {
        return unexpectedFailureText(texts);
    }
}

void logShownFailure(const QString& where, std::exception_ptr error)
{
    if (!error) {
        return;
    }
    Json context = Json::object();
    context["where"] = where.toStdString();
    try {
        std::rethrow_exception(error);
    } catch (const AppApiException& failure) {
        context["exception"] = "AppApiException";
        context["code"] = failure.code();
        context["error"] = failure.message().toStdString();
    } catch (const std::exception& failure) {
        // typeid on the reference gives the type actually thrown, such as std::runtime_error,
        // rather than std::exception.
        context["exception"] = typeName(typeid(failure)).toStdString();
        context["error"] = failure.what();
    } catch (...) {
        // A thrown value of another type offers no text to read, so the entry has no "error"
        // member.
        context["exception"] = "unknown";
    }
    ApiDiagnosticsLogger::logEvent(QStringLiteral("A failure was shown"), context);
}

} // namespace dovrenta
