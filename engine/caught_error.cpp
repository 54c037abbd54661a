/*
 * Turns the exception being handled into text by rethrowing it and sorting it by type.
 */
#include "engine/caught_error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace engine {
namespace {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // The demangled name is allocated with malloc, hence `std::free`; on failure the raw type name
  // serves.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

CaughtError CurrentError() {
  try {
    // Outside a catch block this bare rethrow would end the process through `std::terminate`.
    throw;
  } catch (const std::exception& error) {
    return CaughtError{error.what(), TypeName(typeid(error)) + ": " + error.what()};
  } catch (...) {
    return CaughtError{"unknown error", "unknown error"};
  }
}

}  // namespace engine
