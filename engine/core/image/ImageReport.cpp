/*
 * Passes the operation and exception text to ThrowErrorMessage, replacing null text with a fixed
 * phrase.
 */
#include "image/ImageReport.h"

#include "BrackwenError.h"

void ReportImageFailure(const wchar_t* operation, const char* what) {
    ThrowErrorMessage(L"Brackwen.Brackwen.LayerImage", L"%s: %S", operation,
                      what ? what : "unknown exception");
}
