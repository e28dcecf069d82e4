#pragma once
// The exception classes shared by every subsystem: EKVLError, the base of
// the suite's own component errors, EKVLMath2Error, and EInOutError for
// input/output failures.
#include <stdexcept>
#include <string>

namespace velmora {

// Base of the suite's own exceptions. Messages read
// Component "NAME": OPERATION: TEXT
class EKVLError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Errors of the import script interpreter and its expression evaluator.
class EKVLMath2Error : public EKVLError {
public:
    using EKVLError::EKVLError;
};

// Input/output failure: carries the operating system's message and the file.
class EInOutError : public std::runtime_error {
public:
    EInOutError(const std::string& fileName, const std::string& osMessage, int errorCode = 0)
        : std::runtime_error(fileName.empty() ? osMessage : osMessage + ": " + fileName),
          FileName(fileName), ErrorCode(errorCode) {}
    std::string FileName;
    int ErrorCode;
};

}  // namespace velmora
