#include "platform/ui/file_dialog.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

#include "host/host_api.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/choice_box.h"
#include "platform/ui/controls/line_edit.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/controls/static_text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/folder_listing.h"
#include "platform/ui/message_box.h"

namespace kov::pat::ui {
namespace {

namespace fs = std::filesystem;

constexpr Size kDialogSize{340, 222};
constexpr ControlTemplate kFolderLabel{.text = L"Look in:", .bounds = Rect::At(7, 7, 52, 14)};
constexpr ControlTemplate kFolder{.bounds = Rect::At(61, 7, 218, 14)};
constexpr ControlTemplate kUp{.text = L"Up", .bounds = Rect::At(283, 7, 50, 14)};
constexpr ControlTemplate kList{.bounds = Rect::At(7, 25, 326, 144)};
constexpr ControlTemplate kNameLabel{.text = L"File name:", .bounds = Rect::At(7, 174, 52, 14)};
constexpr ControlTemplate kName{.bounds = Rect::At(61, 174, 218, 14)};
constexpr ControlTemplate kAccept{.bounds = Rect::At(283, 174, 50, 14)};
constexpr ControlTemplate kFilterLabel{.text = L"File type:", .bounds = Rect::At(7, 192, 52, 14)};
constexpr ControlTemplate kFilter{.bounds = Rect::At(61, 192, 218, 14)};
constexpr ControlTemplate kCancel{.text = L"Cancel", .bounds = Rect::At(283, 192, 50, 14)};
constexpr ControlTemplate kWarning{.bounds = Rect::At(61, 208, 272, 11)};

constexpr int kNameColumn = 0;
constexpr int kNameColumnWidth = 370;
constexpr int kSizeColumnWidth = 100;
constexpr uintmax_t kBytesPerKilobyte = 1024;

constexpr std::string_view kFolderRows[] = {
    ".++++.........", "+yyyy+........", "+yyyyy+++++++.", "+yyyyyyyyyyyy+", "+yyyyyyyyyyyy+", "+yyyyyyyyyyyy+",
    "+yyyyyyyyyyyy+", "+yyyyyyyyyyyy+", "+yyyyyyyyyyyy+", "+yyyyyyyyyyyy+", ".++++++++++++.",
};
constexpr std::string_view kFileRows[] = {
    "+++++++...", "+ooooo++..", "+ooooo+o+.", "+ooooo++++", "+oooooooo+", "+oooooooo+",
    "+oooooooo+", "+oooooooo+", "+oooooooo+", "+oooooooo+", "+oooooooo+", "++++++++++",
};
constexpr Icon kFolderIcon{kFolderRows};
constexpr Icon kFileIcon{kFileRows};

constexpr std::wstring_view kControlCharacterWarning = L"A file name cannot hold a control character.";
constexpr std::wstring_view kTooLongWarning = L"This name is too long.";

// Linux takes no name with a NUL in it: the system would read only what comes before. A name of a new file holds no
// other control character either, since it would not show as what it is.
bool IsControlCharacter(wchar_t character) {
  constexpr wchar_t kDelete = 0x7F;
  constexpr wchar_t kLastOfC1 = 0x9F;
  return character < L' ' || (character >= kDelete && character <= kLastOfC1);
}

// Characters that the name box draws as nothing and that join no letters, so that a name could look like another:
// the soft hyphen, the grapheme joiner, the marks and controls of writing direction, separators of lines and
// paragraphs, zero-width spaces, invisible operators and formatting, and the object replacement character.
constexpr std::pair<wchar_t, wchar_t> kInvisibleFormatting[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x180E, 0x180E}, {0x200B, 0x200B},
    {0x200E, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFC},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
};

// Characters that the name box draws as nothing, but that belong to writing beside the characters that they join or
// vary: the joiners, the variation selectors, and the tags of flags.
constexpr std::pair<wchar_t, wchar_t> kJoiners[] = {{0x200C, 0x200D}};
constexpr std::pair<wchar_t, wchar_t> kVariationSelectors[] = {
    {0x180B, 0x180D}, {0x180F, 0x180F}, {0xFE00, 0xFE0F}, {0xE0100, 0xE01EF}};
constexpr std::pair<wchar_t, wchar_t> kTags[] = {{0xE0020, 0xE007F}};

bool IsIn(std::span<const std::pair<wchar_t, wchar_t>> ranges, wchar_t character) {
  return std::ranges::any_of(ranges,
                             [&](const auto& range) { return character >= range.first && character <= range.second; });
}

bool IsJoiner(wchar_t character) { return IsIn(kJoiners, character); }
bool IsVariationSelector(wchar_t character) { return IsIn(kVariationSelectors, character); }

// Code points that Unicode keeps out of texts for good: a block among the Arabic presentation forms, and the last two
// of every plane.
bool IsNoncharacter(wchar_t character) {
  constexpr wchar_t kLastTwoOfAPlane = 0xFFFE;  // as a mask, which takes 0xFFFF too
  return (character >= 0xFDD0 && character <= 0xFDEF) || (character & kLastTwoOfAPlane) == kLastTwoOfAPlane;
}

// What a new name may not hold, since it would not show as what it is.
bool IsHiddenCharacter(wchar_t character) {
  return IsControlCharacter(character) || IsNoncharacter(character) || IsIn(kInvisibleFormatting, character);
}

// Whether a joiner or variation selector at `at` stands where it joins or varies nothing, and so only hides: a joiner
// at either end of a name or beside a space, a dot or another joiner; a variation selector with no character before
// it to vary.
bool StandsAlone(std::wstring_view name, size_t at) {
  const auto isBoundary = [](wchar_t character) {
    return character == L' ' || character == L'.' || IsJoiner(character) || IsVariationSelector(character);
  };
  if (IsJoiner(name[at])) {
    // A variation selector or a modifier may end what the joiner joins, as in emoji sequences.
    const bool leftJoins = at > 0 && (!isBoundary(name[at - 1]) || IsVariationSelector(name[at - 1]));
    return !leftJoins || at + 1 == name.size() || isBoundary(name[at + 1]);
  }
  return IsVariationSelector(name[at]) && (at == 0 || isBoundary(name[at - 1]));
}

bool HoldsALoneJoiner(std::wstring_view name) {
  for (size_t at = 0; at < name.size(); ++at) {
    if (StandsAlone(name, at)) return true;
  }
  return false;
}

// The name as the box draws it: without the characters that it draws as nothing. Two names with one skeleton look
// the same.
std::wstring Skeleton(std::wstring_view name) {
  std::wstring drawn;
  for (const wchar_t character : name) {
    if (!IsHiddenCharacter(character) && !IsJoiner(character) && !IsVariationSelector(character) &&
        !IsIn(kTags, character)) {
      drawn += character;
    }
  }
  return drawn;
}

// As the system counts them: bytes of a component and of a whole path with its terminator.
bool IsWithinTheSystemsLengths(const fs::path& path) {
  if (path.native().size() >= PATH_MAX) return false;
  return std::ranges::all_of(path, [](const fs::path& part) { return part.native().size() <= NAME_MAX; });
}

fs::file_status StatusOf(const fs::path& path) {
  std::error_code unreadableCountsAsMissing;
  return fs::status(path, unreadableCountsAsMissing);
}

class FileDialog final : public Dialog, private ListOwner {
 public:
  explicit FileDialog(const FileDialogOptions& options)
      : Dialog({options.title, kDialogSize, true}), options_(options), patterns_(options.filters.front().patterns) {
    up_.onClick = [this] { GoUp(); };
    accept_.onClick = [this] { OnOK(); };
    cancel_.onClick = [this] { OnCancel(); };
    filter_.onChange = [this](size_t choice) { ChooseFilter(options_.filters[choice]); };
    name_.onChange = [this] { warning_.SetText(L""); };
    name_.longestText = options.longestName;
  }

  const std::optional<std::wstring>& ChosenFile() const { return chosenFile_; }

 private:
  bool IsSaving() const { return options_.mode == FileDialogMode::kSave; }

  void OnCreate() override {
    folderLabel_.Attach(*this, kFolderLabel);
    folderText_.Attach(*this, kFolder);
    up_.Attach(*this, kUp);
    list_.Attach(*this, kList);
    nameLabel_.Attach(*this, kNameLabel);
    name_.Attach(*this, kName);
    accept_.Attach(*this, kAccept);
    filterLabel_.Attach(*this, kFilterLabel);
    filter_.Attach(*this, kFilter);
    cancel_.Attach(*this, kCancel);
    warning_.Attach(*this, kWarning);
    laidOutSize_ = ClientSize();
  }

  void OnInitDialog() override {
    accept_.SetText(IsSaving() ? L"Save" : L"Open");
    std::vector<std::wstring> filters;
    for (const auto& [description, patterns] : options_.filters) {
      filters.push_back(std::wstring(description) + L" (" + std::wstring(patterns) + L")");
    }
    filter_.SetChoices(std::move(filters));
    list_.Header().SetColumns(
        {{L"Name", Measure().Scaled(kNameColumnWidth)}, {L"Size", Measure().Scaled(kSizeColumnWidth)}});
    SetMinimumSize(ClientSize());
    SetDefaultButton(accept_);
    name_.SetFocus();

    std::error_code error;
    if (!EnterFolder(fs::current_path(error))) EnterFolder("/");
  }

  void OnSize(SizeType type, Size size) override {
    if (type == SizeType::kMinimized) return;
    const int dx = size.width - laidOutSize_.width;
    const int dy = size.height - laidOutSize_.height;
    laidOutSize_ = size;
    using Windows = std::initializer_list<Window*>;
    for (Window* window : Windows{&folderText_, &name_, &filter_, &warning_}) window->GrowBy(dx, 0);
    for (Window* window : Windows{&nameLabel_, &name_, &filterLabel_, &filter_, &warning_}) window->MoveBy(0, dy);
    for (Window* window : Windows{&accept_, &cancel_}) window->MoveBy(dx, dy);
    up_.MoveBy(dx, 0);
    list_.GrowBy(dx, dy);
  }

  // The name box may hold a folder to go to, or a file to choose, relative to the folder shown or not.
  void OnOK() override {
    if (name_.Text().empty() || !MayHoldTheName()) return;
    fs::path path = folder_ / EncodeFileName(NameInTheBox());
    if (fs::is_directory(StatusOf(path))) {
      if (EnterFolder(path)) name_.Reset(L"");
      return;
    }
    if (IsSaving() && !path.has_extension() && path.has_filename()) path += EncodeUtf8(patterns_.FirstEnding());
    if (!FitsTheSystem(path) || !(IsSaving() ? MaySaveAs(path) : MayOpen(path))) return;
    if (IsSaving() && !fs::exists(StatusOf(path)) && !MayBeNew(path)) return;
    chosenFile_ = DecodeFileName(path.native());
    Dialog::OnOK();
  }

  // A name that the list showed with replacement characters stands for the bytes of the file's own name.
  std::wstring NameInTheBox() const {
    const std::wstring& text = name_.Text();
    return !pickedName_.empty() && text == ShownFileName(pickedName_) ? pickedName_ : text;
  }

  bool MayHoldTheName() { return name_.Text().find(L'\0') == std::wstring::npos || Refuse(kControlCharacterWarning); }

  bool FitsTheSystem(const fs::path& path) { return IsWithinTheSystemsLengths(path) || Refuse(kTooLongWarning); }

  bool MayOpen(const fs::path& path) { return fs::exists(StatusOf(path)) || Refuse(L"This file does not exist."); }

  bool MaySaveAs(const fs::path& path) {
    if (!fs::is_directory(StatusOf(path.parent_path()))) return Refuse(L"This folder does not exist.");
    return !fs::exists(StatusOf(path)) || MayReplace(path);
  }

  bool MayReplace(const fs::path& path) {
    const std::wstring name = ShownFileName(DecodeFileName(path.filename().native()));
    return AskYesOrNo(L"Replace File", name + L" already exists.\nDo you want to replace it?");
  }

  // A new name must show as what it is, and as no other name in its folder: for a name that the box draws as it
  // draws an existing one, the user is asked whether to replace that file, which is then the one chosen.
  bool MayBeNew(fs::path& path) {
    const std::wstring name = DecodeFileName(path.filename().native());
    if (std::ranges::any_of(name_.Text(), IsHiddenCharacter) || HoldsALoneJoiner(name)) {
      return Refuse(kControlCharacterWarning);
    }
    const std::wstring drawn = Skeleton(name);
    std::error_code unreadableListsNothing;
    for (const auto& entry : fs::directory_iterator(path.parent_path(), unreadableListsNothing)) {
      std::error_code unreadableCountsAsFile;
      if (entry.is_directory(unreadableCountsAsFile) ||
          Skeleton(DecodeFileName(entry.path().filename().native())) != drawn) {
        continue;
      }
      if (!MayReplace(entry.path())) return false;
      path = entry.path();
      return true;
    }
    return true;
  }

  bool Refuse(std::wstring_view reason) {
    warning_.SetText(reason);
    return false;
  }

  bool EnterFolder(const fs::path& path) {
    std::error_code error;
    const fs::path folder = fs::canonical(path, error);
    std::optional<std::vector<FolderEntry>> entries = ListFolder(folder, patterns_);
    if (error || !entries) return Refuse(L"This folder cannot be read.");

    list_.SetItemCount(0);
    folder_ = folder;
    entries_ = std::move(*entries);
    list_.SetItemCount(static_cast<int>(entries_.size()));
    folderText_.SetText(ShownFileName(DecodeFileName(folder.native())));
    warning_.SetText(L"");
    return true;
  }

  // The folder shown may have gone, and folders above it too: Up climbs to the nearest one that is left.
  void GoUp() {
    for (fs::path folder = folder_.parent_path(); !EnterFolder(folder) && folder != folder.root_path();) {
      folder = folder.parent_path();
    }
  }

  void ChooseFilter(const FileFilter& filter) {
    patterns_ = FilePatterns(filter.patterns);
    EnterFolder(folder_);
  }

  ListCell OnListGetDispInfo(int item, int column) override {
    const FolderEntry& entry = entries_[item];
    if (column == kNameColumn) {
      nameText_ = ShownFileName(entry.name);
      return {nameText_, entry.isFolder ? &kFolderIcon : &kFileIcon};
    }
    if (entry.isFolder) return {};
    sizeText_ = std::to_wstring((entry.size + kBytesPerKilobyte - 1) / kBytesPerKilobyte) + L" KB";
    return {sizeText_};
  }

  void OnListItemChanged(int item, ItemChange change) override {
    if (change.Gains(kItemSelected) && !entries_[item].isFolder) PutInTheBox(entries_[item].name);
  }

  void PutInTheBox(const std::wstring& name) {
    pickedName_ = name;
    name_.Reset(ShownFileName(name));
  }

  void OnListDoubleClick(int item) override { Activate(entries_[item]); }

  void Activate(const FolderEntry& entry) {
    if (entry.isFolder) {
      EnterFolder(folder_ / EncodeFileName(entry.name));
    } else {
      PutInTheBox(entry.name);
      OnOK();
    }
  }

  bool OnKeyDown(const KeyEvent& event) override {
    if (list_.HasFocus() && event.key == Key::kEnter && list_.SelectedCount() > 0) {
      Activate(entries_[list_.SelectedItems().front()]);
    } else if (list_.HasFocus() && event.key == Key::kBackspace) {
      up_.Press();
    } else {
      return Dialog::OnKeyDown(event);
    }
    return true;
  }

  FileDialogOptions options_;
  FilePatterns patterns_;
  fs::path folder_;
  std::vector<FolderEntry> entries_;
  std::wstring nameText_;
  std::wstring sizeText_;
  std::wstring pickedName_;  // of the file last put into the name box from the list
  std::optional<std::wstring> chosenFile_;
  Size laidOutSize_;

  StaticText folderLabel_;
  StaticText folderText_{{.framed = true}};
  Button up_;
  ListView list_{*this, ListView::Selecting::kOne};
  StaticText nameLabel_;
  LineEdit name_;
  Button accept_;
  StaticText filterLabel_;
  ChoiceBox filter_;
  Button cancel_;
  StaticText warning_{{.colour = theme::kWarningText}};
};

}  // namespace

std::optional<std::wstring> RunFileDialog(const FileDialogOptions& options) {
  FileDialog dialog(options);
  return dialog.RunModal() == DialogResult::kOk ? dialog.ChosenFile() : std::nullopt;
}

}  // namespace kov::pat::ui
