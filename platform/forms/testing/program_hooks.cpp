// The hooks a test loads into a whole lab program that it runs as a child process
// (LD_PRELOAD; built with the tests, never installed). Each is asked for by an
// environment variable of the test's:
//   KORVA_TEST_ANSWER_BOXES  every box writes its caption and text to standard error
//                            and is answered with its default button without waiting;
//                            the program still ends after an unhandled error (whose
//                            box writes itself to standard error)
//   KORVA_TEST_CLICK=NAME    the command button NAME of the program's form is clicked
//                            once, as soon as the event loop runs after the form first
//                            shows
//   KORVA_TEST_QUIT_AFTER_CLICK  then the program quits, as when its window is closed
#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "korva/forms/form.h"
#include "korva/forms/message_box.h"

namespace {

using korva::forms::BoxWatcher;

int answer_at_once(const BoxWatcher::Seen& box) {
  if (!box.unhandled_error) {
    QString line = box.text;
    line.replace(QLatin1String("\n\n"), QLatin1String(" ")).replace(u'\n', u' ');
    std::fprintf(stderr, "%s: %s\n", box.caption.toLocal8Bit().constData(), line.toLocal8Bit().constData());
    std::fflush(stderr);
  }
  return box.default_answer;
}

// Clicks the named button of the first form that shows.
class ClickOnFirstShow : public QObject {
 public:
  ClickOnFirstShow(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && !clicked_) {
      if (auto* form = dynamic_cast<korva::forms::Form*>(object)) {
        clicked_ = true;
        if (auto* button = form->findChild<QAbstractButton*>(name_)) {
          QTimer::singleShot(0, button, [button] {
            button->click();
            if (std::getenv("KORVA_TEST_QUIT_AFTER_CLICK") != nullptr) QCoreApplication::quit();
          });
        }
      }
    }
    return false;
  }

 private:
  QString name_;
  bool clicked_ = false;
};

void install_hooks() {
  if (std::getenv("KORVA_TEST_ANSWER_BOXES") != nullptr) {
    static BoxWatcher* watcher = new BoxWatcher(answer_at_once, BoxWatcher::Ending::EndsProgram);
    (void)watcher;
  }
  if (const char* name = std::getenv("KORVA_TEST_CLICK"); name != nullptr && *name != '\0') {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new ClickOnFirstShow(QString::fromLocal8Bit(name), app));
  }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_hooks)
