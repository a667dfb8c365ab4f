// The tag list of the entry form.
#include "report/tag_list.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "runtime/base/text.h"
#include "runtime/console/cell_text.h"
#include "runtime/console/keys.h"
#include "runtime/console/list_picker.h"
#include "screen/shadowbox.h"

namespace report {
namespace {

// The box: beside the entry form, over the file lists.
constexpr int kTop = 3;
constexpr int kLeft = 38;
constexpr int kRight = 78;
constexpr int kMostRows = 16;
constexpr int kNameWidth = 10;  // a tag's name holds at most ten characters

// "NAME       UPPER(NAME)": the tag's name and its key expression, cut to the box.
std::string Entry(const table::IndexTag& tag) {
  std::string name = console::CellsOfName(tag.name);
  name.resize(kNameWidth, ' ');
  std::string line = name + " " + console::CellsOfName(tag.key_expression);
  line.resize(kRight - kLeft - 3, ' ');
  return line;
}

}  // namespace

bool ChooseIndexTag(State& s, std::string_view index_name, std::string* tag) {
  tag->clear();
  std::vector<table::IndexTag> tags;
  if (!s.table.IndexTags(index_name, &tags).ok() || tags.empty()) return true;
  if (tags.size() == 1) {
    *tag = tags.front().name;
    return true;
  }
  // The remembered tag first, then the others as the file holds them.
  const std::string_view remembered = base::TrimRight(s.MS_TAG);
  std::stable_partition(tags.begin(), tags.end(), [remembered](const table::IndexTag& t) {
    return !remembered.empty() && base::EqualNoCase(t.name, remembered);
  });

  console::CellGrid& screen = s.console.grid();
  const int rows = std::min<int>(static_cast<int>(tags.size()), kMostRows);
  const int bottom = kTop + rows + 1;
  const std::string colour = screen.SetColor("N/W");
  const std::string saved = SHADOWBOX(screen, kTop, kLeft, bottom, kRight, 1, 7);
  std::vector<std::optional<std::string>> items;
  for (const table::IndexTag& t : tags) items.emplace_back(Entry(t));
  const console::PickerHandler handler = [&s](int mode, int, int) {
    if (mode != console::ACE_EXCPTN) return console::ACE_CONT;
    const int key = s.console.keyboard().LastKey();
    if (key == console::key::kEnter) return console::ACE_SELECT;
    if (key == console::key::kEsc) return console::ACE_QUIT;
    return console::ACE_NXMATC;
  };
  const int chosen = console::PickList(screen, s.console.keyboard(), kTop + 1, kLeft + 2,
                                       bottom - 1, kRight - 2, items, true, handler, 1);
  screen.RestScreen(kTop, kLeft, bottom + 1, kRight + 1, saved);
  screen.SetColor(colour);
  if (chosen == 0) return false;
  *tag = tags[chosen - 1].name;
  return true;
}

}  // namespace report
