#include "korva/forms/message_box.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace korva::forms {

namespace {

BoxWatcher* g_watcher = nullptr;
bool g_ending = false;

struct ButtonSet {
  int style;
  std::vector<QMessageBox::StandardButton> buttons;  // in the box's order
};
const ButtonSet kButtonSets[] = {
    {box::OkOnly, {QMessageBox::Ok}},
    {box::OkCancel, {QMessageBox::Ok, QMessageBox::Cancel}},
    {box::AbortRetryIgnore, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}},
    {box::YesNoCancel, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}},
    {box::YesNo, {QMessageBox::Yes, QMessageBox::No}},
    {box::RetryCancel, {QMessageBox::Retry, QMessageBox::Cancel}},
};

struct Answer {
  QMessageBox::StandardButton button;
  int answer;
};
constexpr Answer kAnswers[] = {
    {QMessageBox::Ok, box::Ok},       {QMessageBox::Cancel, box::Cancel},
    {QMessageBox::Abort, box::Abort}, {QMessageBox::Retry, box::Retry},
    {QMessageBox::Ignore, box::Ignore}, {QMessageBox::Yes, box::Yes},
    {QMessageBox::No, box::No},
};

int answer_of(QMessageBox::StandardButton button) {
  for (const auto& a : kAnswers)
    if (a.button == button) return a.answer;
  return box::Cancel;
}

QMessageBox::Icon icon_of(int style) {
  switch (style & 0x70) {
    case box::Critical: return QMessageBox::Critical;
    case box::Question: return QMessageBox::Question;
    case box::Exclamation: return QMessageBox::Warning;
    case box::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Builds the box for `style`: buttons, icon, default and escape button.
void style_box(QMessageBox& box, int style) {
  const ButtonSet* set = &kButtonSets[0];
  for (const auto& s : kButtonSets)
    if (s.style == (style & 0x0F)) set = &s;
  for (auto button : set->buttons) box.addButton(button);
  box.setIcon(icon_of(style));
  const std::size_t default_index = static_cast<std::size_t>((style >> 8) & 0x0F);
  box.setDefaultButton(set->buttons[default_index < set->buttons.size() ? default_index : 0]);
  // Escape answers Cancel where there is one; a box with a single button closes with it.
  if (box.button(QMessageBox::Cancel))
    box.setEscapeButton(QMessageBox::Cancel);
  else if (set->buttons.size() == 1)
    box.setEscapeButton(set->buttons.front());
}

void write_to_stderr(const QString& caption, const QString& text) {
  QString line = text;
  line.replace(QLatin1String("\n\n"), QLatin1String(" ")).replace(u'\n', u' ');
  std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
               line.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

// Shows `box` modally, or hands it to the test hooks, and returns the answer.
int answer_box(QMessageBox& box, bool unhandled) {
  const auto default_answer = [&box] {
    QPushButton* button = box.defaultButton();
    return answer_of(button ? box.standardButton(button) : QMessageBox::Ok);
  };
  if (g_watcher) {
    BoxWatcher::Seen seen{box.windowTitle(), box.text(), box.icon(), box.standardButtons(),
                          unhandled, default_answer()};
    g_watcher->seen_.push_back(seen);
    return g_watcher->answer_ ? g_watcher->answer_(seen) : seen.default_answer;
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  return clicked ? answer_of(box.standardButton(clicked)) : box::Cancel;
}

QString program_title() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Korvalab") : name;
}

int message_box(const QString& text, int style, const QString& caption) {
  QMessageBox box;
  box.setWindowTitle(caption.isEmpty() ? program_title() : caption);
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  style_box(box, style);
  return answer_box(box, false);
}

QString runtime_error_text(int number, const QString& description) {
  return QStringLiteral("Run-time error '%1':\n\n%2").arg(number).arg(description);
}

void unhandled_error(int number, const QString& description) {
  const QString text = runtime_error_text(number, description);
  write_to_stderr(program_title(), text);
  QMessageBox box;
  box.setWindowTitle(program_title());
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  style_box(box, box::OkOnly | box::Critical);
  answer_box(box, true);
  end_program(1);
}

void end_program(int status) {
  g_ending = true;
  if (g_watcher) {
    g_watcher->exit_status_ = status;
    if (g_watcher->ending_ == BoxWatcher::Ending::Recorded) return;
  }
  if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) {
    QCoreApplication::exit(status);
    return;
  }
  std::exit(status);
}

bool program_ending() { return g_ending; }

BoxWatcher::BoxWatcher(std::function<int(const Seen&)> answer, Ending ending)
    : answer_(std::move(answer)), ending_(ending), outer_(g_watcher) {
  g_watcher = this;
}

BoxWatcher::~BoxWatcher() {
  g_watcher = outer_;
  g_ending = false;
}

}  // namespace korva::forms
