// Run-time errors of the component platform: one type with the standard numbers
// and texts, raised by the automation layer, the toolkit and the control alike.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korva::automation {

// The standard run-time error numbers the system meets.
namespace err {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int InvalidUseOfNull = 94;
inline constexpr int DataValueNotFound = 327;
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int ReadOnlyProperty = 383;
inline constexpr int WriteOnlyProperty = 394;
inline constexpr int CantCreateObject = 429;
inline constexpr int EntryPointNotFound = 453;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int DiskNotReady = 71;
inline constexpr int ObjectDoesNotSupport = 438;
inline constexpr int WrongNumberOfArguments = 450;
}  // namespace err

// The standard description of a run-time error number ("Overflow" for 6, ...);
// "Application-defined or object-defined error" for numbers it does not know.
std::string_view standard_description(int number);

class RuntimeError : public std::runtime_error {
 public:
  // An error with the standard description of its number.
  explicit RuntimeError(int number, std::string source = {});
  RuntimeError(int number, std::string description, std::string source);
  ~RuntimeError() override;  // out of line: one type identity for every library

  int number() const noexcept { return number_; }
  const std::string& description() const noexcept { return description_; }
  const std::string& source() const noexcept { return source_; }

 private:
  int number_;
  std::string description_;
  std::string source_;
};

}  // namespace korva::automation
