#include "korva/forms/text_box.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "korva/automation/runtime_error.h"

namespace korva::forms {

namespace {
constexpr QLatin1String kLineBreak("\r\n");

// Whether `text` holds the line break "\r\n" at `i`: a pair of characters of the
// text that the document shows as one line break.
bool line_break_at(QStringView text, qsizetype i) {
  return i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n';
}

// Whether `suffix` after `text` joins an "\r" ending the text and an "\n" starting
// the suffix into one line break. The document shows each alone as a line break of
// its own, so it cannot take such a suffix by adding it: it takes the whole text.
bool joins_line_break(QStringView text, QStringView suffix) {
  return text.endsWith(u'\r') && suffix.startsWith(u'\n');
}

Qt::ScrollBarPolicy policy(bool shown) {
  return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
}

// The selection shows only while the box has the focus: a log whose whole text the
// program selected reads as plain text while the user works with the buttons.
void hide_selection_without_focus(QWidget* box) {
  QPalette palette = box->palette();
  palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Inactive, QPalette::Base));
  palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                   palette.brush(QPalette::Inactive, QPalette::Text));
  box->setPalette(palette);
}
}  // namespace

TextBox::TextBox(Container& container, const TextBoxSpec& design) {
  if (design.multi_line) {
    edit_ = new QPlainTextEdit;
    const bool horizontal = design.scroll_bars == ScrollBars::Horizontal ||
                            design.scroll_bars == ScrollBars::Both;
    const bool vertical =
        design.scroll_bars == ScrollBars::Vertical || design.scroll_bars == ScrollBars::Both;
    edit_->setHorizontalScrollBarPolicy(policy(horizontal));
    edit_->setVerticalScrollBarPolicy(policy(vertical));
    edit_->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit_->setTabChangesFocus(true);
    QObject::connect(edit_->document(), &QTextDocument::contentsChanged, edit_, [this] {
      if (!updating_) stale_ = true;
    });
    hide_selection_without_focus(edit_);
    Form::place(container, edit_, design.name, design.place, design.tab);
  } else {
    line_ = new QLineEdit;
    line_->setMaxLength(static_cast<int>(kCapacity));
    hide_selection_without_focus(line_);
    Form::place(container, line_, design.name, design.place, design.tab);
  }
  set_text(design.text);
}

QWidget* TextBox::widget() const {
  if (edit_) return edit_;
  return line_;
}

QString TextBox::text() const {
  if (line_) return line_->text();
  if (stale_) {
    text_ = edit_->document()->toPlainText();
    text_.replace(u'\n', kLineBreak);
    stale_ = false;
  }
  return text_;
}

void TextBox::set_text(const QString& text) {
  if (text.size() > kCapacity)
    throw automation::RuntimeError(automation::err::OutOfMemory, "TextBox");
  if (edit_) {
    set_multi_line_text(text);
    return;
  }
  const QString old = line_->text();
  if (text.size() > old.size() && text.startsWith(old)) {
    line_->deselect();
    line_->end(false);
    line_->insert(text.sliced(old.size()));
  } else if (text != old) {
    line_->setText(text);
  }
  line_->setCursorPosition(0);
}

void TextBox::append_text(const QString& suffix) {
  if (text().size() + suffix.size() > kCapacity)
    throw automation::RuntimeError(automation::err::OutOfMemory, "TextBox");
  if (line_) {
    line_->deselect();
    line_->end(false);
    line_->insert(suffix);
    line_->setCursorPosition(0);
    return;
  }
  if (joins_line_break(text_, suffix)) {
    set_multi_line_text(text_ + suffix);
    return;
  }
  add_to_document(suffix);
  text_ += suffix;
  caret_to_start();
}

void TextBox::set_multi_line_text(const QString& text) {
  const QString old = this->text();
  const bool appends = text.size() > old.size() && text.startsWith(old) &&
                       !joins_line_break(old, QStringView(text).sliced(old.size()));
  if (appends) {
    add_to_document(text.sliced(old.size()));
  } else if (text != old) {
    updating_ = true;
    edit_->setPlainText(text);
    updating_ = false;
  }
  text_ = text;
  stale_ = false;
  caret_to_start();
}

// Adds `suffix` at the end of what a multi-line box shows. What the program adds is
// not undone by the user's Undo.
void TextBox::add_to_document(const QString& suffix) {
  QTextDocument* document = edit_->document();
  updating_ = true;
  document->setUndoRedoEnabled(false);
  QTextCursor end(document);
  end.movePosition(QTextCursor::End);
  end.insertText(suffix);
  document->setUndoRedoEnabled(true);
  updating_ = false;
}

void TextBox::caret_to_start() {
  QTextCursor start(edit_->document());
  start.setPosition(0);
  edit_->setTextCursor(start);
}

int TextBox::document_end() const { return edit_->document()->characterCount() - 1; }

// The document holds one position per character of the text, except that an
// "\r\n" pair is one line break. Positions at the end map directly.
int TextBox::document_position(qsizetype text_position) const {
  const QString& s = text_;
  if (text_position >= s.size()) return document_end();
  qsizetype pairs = 0;
  for (qsizetype i = 0; i + 1 < text_position; ++i)
    if (line_break_at(s, i)) ++pairs, ++i;
  return static_cast<int>(text_position - pairs);
}

qsizetype TextBox::text_position(int document_position) const {
  if (document_position <= 0) return 0;
  if (document_position >= document_end()) return text_.size();
  const QString& s = text_;
  qsizetype i = 0;
  for (int d = 0; d < document_position && i < s.size(); ++d)
    i += line_break_at(s, i) ? 2 : 1;
  return i;
}

qsizetype TextBox::sel_start() const {
  if (line_) return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
  text();
  return text_position(edit_->textCursor().selectionStart());
}

qsizetype TextBox::sel_length() const {
  if (line_) return line_->selectedText().size();
  text();
  const QTextCursor cursor = edit_->textCursor();
  return text_position(cursor.selectionEnd()) - text_position(cursor.selectionStart());
}

void TextBox::set_sel_length(qsizetype length) {
  if (length < 0)
    throw automation::RuntimeError(automation::err::InvalidPropertyValue, "TextBox");
  const qsizetype start = sel_start();
  const qsizetype end = std::min(start + length, text().size());
  if (line_) {
    line_->setSelection(static_cast<int>(start), static_cast<int>(end - start));
    return;
  }
  QTextCursor cursor(edit_->document());
  cursor.setPosition(document_position(start));
  cursor.setPosition(document_position(end), QTextCursor::KeepAnchor);
  edit_->setTextCursor(cursor);
  edit_->ensureCursorVisible();
}

}  // namespace korva::forms
