#include "korva/automation/runtime_error.h"

#include <array>
#include <utility>

namespace korva::automation {

namespace {
struct Entry {
  int number;
  std::string_view text;
};
constexpr std::array kStandardTexts{
    Entry{err::InvalidProcedureCall, "Invalid procedure call or argument"},
    Entry{err::Overflow, "Overflow"},
    Entry{err::OutOfMemory, "Out of memory"},
    Entry{err::SubscriptOutOfRange, "Subscript out of range"},
    Entry{err::DivisionByZero, "Division by zero"},
    Entry{err::TypeMismatch, "Type mismatch"},
    Entry{err::FileNotFound, "File not found"},
    Entry{err::BadFileMode, "Bad file mode"},
    Entry{err::DeviceUnavailable, "Device unavailable"},
    Entry{err::PermissionDenied, "Permission denied"},
    Entry{err::DiskNotReady, "Disk not ready"},
    Entry{err::PathFileAccessError, "Path/File access error"},
    Entry{err::PathNotFound, "Path not found"},
    Entry{err::InvalidUseOfNull, "Invalid use of Null"},
    Entry{err::DataValueNotFound, "Data value named not found"},
    Entry{err::InvalidPropertyValue, "Invalid property value"},
    Entry{err::ReadOnlyProperty, "Set not supported (read-only property)"},
    Entry{err::WriteOnlyProperty, "Get not supported (write-only property)"},
    Entry{err::CantCreateObject, "ActiveX component can't create object"},
    Entry{err::ObjectDoesNotSupport, "Object doesn't support this property or method"},
    Entry{err::WrongNumberOfArguments, "Wrong number of arguments or invalid property assignment"},
    Entry{err::EntryPointNotFound, "Can't find DLL entry point"},
};
}  // namespace

std::string_view standard_description(int number) {
  for (const auto& e : kStandardTexts)
    if (e.number == number) return e.text;
  return "Application-defined or object-defined error";
}

RuntimeError::RuntimeError(int number, std::string source)
    : RuntimeError(number, std::string(standard_description(number)), std::move(source)) {}

RuntimeError::RuntimeError(int number, std::string description, std::string source)
    : std::runtime_error(description),
      number_(number),
      description_(std::move(description)),
      source_(std::move(source)) {}

RuntimeError::~RuntimeError() = default;

}  // namespace korva::automation
