// Results of the table engine: errors are values, never exceptions or crashes.
#pragma once

#include <string>
#include <utility>

namespace table {

class Status {
 public:
  enum class Code { kOk, kOpenError, kCorruption, kUnsupported };
  // The check that made a corruption result: a file and line of the engine's source.
  struct Place {
    const char* file = "";
    int line = 0;
  };

  static Status Ok() { return Status(); }
  // `file` is the name as the engine tried to open it; `error_number` the errno of the failure.
  static Status OpenError(std::string file, int error_number) {
    return Status(Code::kOpenError, std::move(file), error_number, "", {});
  }
  // Every corruption result of the engine is made here, the one place for a breakpoint; the
  // source file and line of the check that failed are recorded by default. `what` says, in words
  // a user understands, which rule of the file format the file broke and where.
  static Status Corruption(std::string file, std::string what,
                           const char* source_file = __builtin_FILE(),
                           int source_line = __builtin_LINE()) {
    return Status(Code::kCorruption, std::move(file), 0, std::move(what),
                  {source_file, source_line});
  }

  // A file in a layout the program cannot read (not a damaged one): `what` says which.
  static Status Unsupported(std::string file, std::string what) {
    return Status(Code::kUnsupported, std::move(file), 0, std::move(what), {});
  }

  bool ok() const { return code_ == Code::kOk; }
  bool IsOpenError() const { return code_ == Code::kOpenError; }
  bool IsCorruption() const { return code_ == Code::kCorruption; }
  bool IsUnsupported() const { return code_ == Code::kUnsupported; }
  Code code() const { return code_; }
  const std::string& file() const { return file_; }
  int error_number() const { return error_number_; }
  const std::string& what() const { return what_; }
  const Place& where() const { return where_; }

 private:
  Status() = default;
  Status(Code code, std::string file, int error_number, std::string what, Place where)
      : code_(code),
        file_(std::move(file)),
        error_number_(error_number),
        what_(std::move(what)),
        where_(where) {}

  Code code_ = Code::kOk;
  std::string file_;
  int error_number_ = 0;
  std::string what_;
  Place where_;
};

}  // namespace table
