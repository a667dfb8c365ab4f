// Results of the table engine: errors are values, never exceptions or crashes.
#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

namespace table {

class Status {
 public:
  enum class Code { kOk, kOpenError, kCorruption, kUnsupported };

  static Status Ok() { return Status(); }
  // `file` is the name as the engine tried to open it; `error_number` the errno of the failure.
  static Status OpenError(std::string file, int error_number) {
    return Status(Code::kOpenError, std::move(file), error_number, "");
  }
  // An index file asked for by a tag it does not hold: `tag` names it, or is empty when the file
  // holds several tags (or none) and none was named. An open error of the index file (errno
  // ENOENT, as for a missing file), which tag() tells apart from the others.
  static Status TagNotFound(std::string file, std::string tag) {
    std::string what = tag.empty() ? "the index holds no single tag to take without a name"
                                   : "the index holds no tag " + tag;
    Status s(Code::kOpenError, std::move(file), ENOENT, std::move(what));
    auto detail = std::make_shared<Detail>(*s.detail_);
    detail->tag = std::move(tag);
    detail->tag_not_found = true;
    s.detail_ = std::move(detail);
    return s;
  }
  // Every corruption result of the engine is made here, the one place for a breakpoint. `what`
  // says, in words a user understands, which rule of the file format the file broke and where.
  static Status Corruption(std::string file, std::string what) {
    return Status(Code::kCorruption, std::move(file), 0, std::move(what));
  }

  // A file in a layout the program cannot read (not a damaged one): `what` says which.
  static Status Unsupported(std::string file, std::string what) {
    return Status(Code::kUnsupported, std::move(file), 0, std::move(what));
  }

  bool ok() const { return code_ == Code::kOk; }
  bool IsOpenError() const { return code_ == Code::kOpenError; }
  bool IsCorruption() const { return code_ == Code::kCorruption; }
  bool IsUnsupported() const { return code_ == Code::kUnsupported; }
  bool IsTagNotFound() const { return detail().tag_not_found; }
  // The tag a TagNotFound result names ("" when none was named).
  const std::string& tag() const { return detail().tag; }
  Code code() const { return code_; }
  const std::string& file() const { return detail().file; }
  int error_number() const { return detail().error_number; }
  const std::string& what() const { return detail().what; }

 private:
  // What a failure says. An Ok status holds none, so that the results of the calls made for
  // every record cost no more than their code.
  struct Detail {
    std::string file;
    int error_number = 0;
    std::string what;
    std::string tag;
    bool tag_not_found = false;
  };

  Status() = default;
  Status(Code code, std::string file, int error_number, std::string what)
      : code_(code),
        detail_(std::make_shared<const Detail>(
            Detail{std::move(file), error_number, std::move(what), "", false})) {}

  const Detail& detail() const {
    static const Detail kNone;
    return detail_ ? *detail_ : kNone;
  }

  Code code_ = Code::kOk;
  std::shared_ptr<const Detail> detail_;
};

}  // namespace table
