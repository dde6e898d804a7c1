// Platform pages and small list helpers.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/core/ExtensionMethods.h"

namespace Pelorin::Utils
{

/// Asks the platform to open `url`; `pageTitle` is not used.
void OpenURL(const std::string& url, const std::string& pageTitle = {});
/// Opens this application's page in the store (the market link with the configured application id).
void OpenGameStoreUrl();
/// Opens the configured privacy-policy page.
void OpenTermsAndPrivacyUrl();
/// The market link OpenGameStoreUrl opens.
std::string GameStoreUrl();

template <typename T> T GetRandomFromList(const std::vector<T>* Entries) { return ExtensionMethods::Random(Entries); }
template <typename T> T GetRandomFromList(const std::vector<T>& Entries) { return ExtensionMethods::Random(&Entries); }

namespace Detail
{
template <typename T> concept HasToString = requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
};
template <typename T> concept Streamable = requires(std::ostream& o, const T& t) { o << t; };

/// False for a missing (null) element, which the list text leaves out.
template <typename T> bool TextOf(const T& v, std::string& out)
{
    if constexpr (std::is_pointer_v<T>)
    {
        if (!v) return false;
        return TextOf(*v, out);
    }
    else if constexpr (HasToString<T>)
        out = v.ToString();
    else if constexpr (std::is_same_v<T, std::string>)
        out = v;
    else if constexpr (Streamable<T>)
    {
        std::ostringstream ss;
        ss << v;
        out = ss.str();
    }
    else
        static_assert(sizeof(T) == 0, "no text form for this element type");
    return true;
}
} // namespace Detail

/// "" for a missing or empty list; else "( " + each present element's text followed by a tab + " )".
template <typename T> std::string ListToString(const std::vector<T>* ListToProceed)
{
    if (!ListToProceed || ListToProceed->empty()) return {};
    std::string r = "( ", t;
    for (const T& e : *ListToProceed)
        if (Detail::TextOf(e, t)) r += t + "\t";
    return r + " )";
}
template <typename T> std::string ListToString(const std::vector<T>& L) { return ListToString(&L); }

/// Each 16-bit character code XOR the low 16 bits of `Key`; empty for an empty text.
std::u16string XorEncryption(std::u16string_view EncryptMe, int Key);

} // namespace Pelorin::Utils
