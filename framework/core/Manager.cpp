/*
 * Derives a bare class name from run-time type information, falling back to the raw name when
 * demangling fails.
 */
#include "framework/core/Manager.h"

namespace Pelorin::Detail
{

std::string ShortTypeName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    // Drop template arguments, then every enclosing namespace or class.
    if (auto lt = name.find('<'); lt != std::string::npos) name.resize(lt);
    // Works only after the template cut: A::B<C::D> is A::B by now, giving B.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

} // namespace Pelorin::Detail
