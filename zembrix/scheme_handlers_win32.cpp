#include "zembrix/scheme_handlers.h"

// windows.h first: shlwapi.h relies on its types.
#include <windows.h>

#include <shlwapi.h>

#include <string>

namespace zembrix {
namespace {

// Asks only for the size of the answer: S_FALSE (or S_OK) means an association exists.
bool hasAssociation(const std::wstring& scheme, ASSOCSTR what) {
    DWORD length = 0;
    const HRESULT result = AssocQueryStringW(ASSOCF_IS_PROTOCOL, what, scheme.c_str(), nullptr, nullptr, &length);
    return (result == S_OK || result == S_FALSE) && length > 0;
}

}  // namespace

bool systemHasSchemeHandler(const QString& scheme) {
    const std::wstring name = scheme.toLower().toStdWString();
    // Desktop programs register a command; packaged (Store) apps an application ID.
    return hasAssociation(name, ASSOCSTR_EXECUTABLE) || hasAssociation(name, ASSOCSTR_APPID);
}

}  // namespace zembrix
