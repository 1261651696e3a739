#pragma once
// Errors travel as exceptions; the message is the text a user sees.
#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::u16string Message);
  const std::u16string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.c_str(); }

private:
  std::u16string FMessage;
  std::string FUtf8;
};

// A text in the object text form could not be parsed.
class EParserError : public Exception {
public:
  using Exception::Exception;
};

// A stream or a stored object could not be read.
class EReadError : public Exception {
public:
  using Exception::Exception;
};

// A stream could not be written.
class EWriteError : public Exception {
public:
  using Exception::Exception;
};

// A system call failed; ErrorCode is the system's error number.
class EOSError : public Exception {
public:
  EOSError(unsigned long ErrorCode, std::u16string Message) : Exception(std::move(Message)), FErrorCode(ErrorCode) {}
  unsigned long ErrorCode() const noexcept { return FErrorCode; }

private:
  unsigned long FErrorCode;
};
