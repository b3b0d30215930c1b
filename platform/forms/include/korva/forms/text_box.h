// Text box: text the program sets and the user may edit, on one line or many.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

#include "korva/forms/form.h"

namespace korva::forms {

enum class ScrollBars { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

struct TextBoxSpec {
  QString name;
  QString text = {};  // most boxes start empty: their designs leave it out
  Place place;
  int tab = 0;
  bool multi_line = false;
  ScrollBars scroll_bars = ScrollBars::None;  // multi-line boxes only
};

// Text keeps exactly what the program set ("\r\n" line breaks included) and what the
// user typed since (a line break typed reads back as "\r\n").
//
// Setting the text puts the caret at position 0 with nothing selected; setting
// SelLength then selects from the caret onwards and scrolls to show the caret at the
// selection's end, so SelLength = length of the text brings the end into view.
//
// A box holds at most kCapacity characters: setting a longer text raises run-time
// error 7 (Out of memory) and leaves the text as it was. Setting the text to the old
// text plus a suffix adds only the suffix to what the box shows, so a growing log
// costs in proportion to each entry, not to the whole log.
//
// The selection shows only while the box has the focus.
//
// A multi-line box wraps its lines unless it has a horizontal scroll bar; its Tab key
// moves the focus on, as in every other control.
class TextBox {
 public:
  static constexpr qsizetype kCapacity = 4 * 1024 * 1024;

  TextBox(Container& container, const TextBoxSpec& design);
  Q_DISABLE_COPY_MOVE(TextBox)

  QString text() const;
  void set_text(const QString& text);
  // Sets the text to the text followed by `suffix`, as set_text(text() + suffix)
  // does, in time proportional to the suffix (same error 7 past the capacity).
  void append_text(const QString& suffix);

  // The selection in characters of the text.
  qsizetype sel_start() const;
  qsizetype sel_length() const;
  // Selects `length` characters from SelStart (as far as the text goes) with the caret
  // at the end, and scrolls the caret into view. Raises run-time error 380 for a
  // negative length.
  void set_sel_length(qsizetype length);

  bool multi_line() const { return edit_ != nullptr; }
  // The widget showing the text: a QPlainTextEdit when multi-line, else a QLineEdit.
  QWidget* widget() const;
  QPlainTextEdit* multi_line_widget() const { return edit_; }
  QLineEdit* line_widget() const { return line_; }

 private:
  void set_multi_line_text(const QString& text);
  void add_to_document(const QString& suffix);
  void caret_to_start();
  int document_position(qsizetype text_position) const;
  qsizetype text_position(int document_position) const;
  int document_end() const;

  QLineEdit* line_ = nullptr;
  QPlainTextEdit* edit_ = nullptr;
  // A multi-line box's text as the program knows it; rebuilt from the document when
  // the user has edited it since (stale_).
  mutable QString text_;
  mutable bool stale_ = false;
  bool updating_ = false;
};

}  // namespace korva::forms
