// The recorder's "Share with the class": while the switch is on, the board's
// live values go to the class's broker and every run finished there, as
// korvalab share sends them (a ClassLink of korva_share, on its own thread), so
// the teacher's page shows this PC's group like any other.
//
// Where to share: the lab's class setting (/etc/korvalab/class, read as
// korvalab share reads it) gives what it names, and the user's choice in the
// dialog, kept in the recorder's settings, the rest. The switch and the choice
// are remembered: a recorder started again shares again, and first sends the
// runs its outbox still holds. Nothing waits on the window's thread: turning
// the switch on or off, a run handed on and the state read all return at once.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "class_link.h"
#include "class_rules.h"
#include "korva/recorder/export.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

// What the user chose for sharing, in the words of the class setting.
struct ShareChoice {
  QString broker;         // HOST[:PORT]
  QString class_name;     // empty: the lab's, else "lab"
  QString name;           // empty: the lab's, else the host name
  QString password_file;  // the PC's password for the broker, one line
  QString cafile;         // TLS: the authority of the broker's certificate
};

// The choice as a class setting; raises share::BadClassSetting saying what is
// wrong (a broker that is no address, a name outside the safe set).
share::ClassSetting class_setting_of(const ShareChoice& choice);

struct ShareWhere;

class ClassShare : public QObject {
  Q_OBJECT

 public:
  enum class State { Off, Starting, Waiting, Connected, OtherSharer, Failed };

  // The switch as it was left: on, it shares at once.
  explicit ClassShare(QObject* parent = nullptr);
  // Ends the sharing, "offline" said: waits for the link's thread, at most
  // about a second (the broker's acknowledgement of "offline").
  ~ClassShare() override;
  Q_DISABLE_COPY_MOVE(ClassShare)

  void set_on(bool on);
  bool on() const { return on_; }
  State state() const { return state_; }
  // The state in a few words, for the switch: "connected to HOST as CLASS/NAME".
  QString text() const;
  // The runs in the outbox, not yet at the broker.
  std::size_t runs_waiting() const;

  ShareChoice choice() const { return choice_; }
  // Kept in the recorder's settings; a switch that is on shares anew with it.
  void set_choice(const ShareChoice& choice);
  // The lab's class setting, read anew; a setting that cannot be used is
  // said in `problem`.
  static share::ClassSetting lab_setting(QString* problem);

  // A finished run, when the switch is on: its CSV (as File > Export writes
  // it) is made on the link's thread and put in the outbox, which delivers it.
  void share_run(const Run& run, const Quantities& quantities);

  // Where the runs wait: $XDG_STATE_HOME/korvalab/outbox.
  static std::filesystem::path outbox();

 signals:
  // The state or its text changed.
  void changed();

 private:
  void start_link();
  void watch();

  bool on_ = false;
  ShareChoice choice_;
  State state_ = State::Off;
  QString text_;
  // "CLASS/NAME HOST:PORT" of the link running, once its thread has set up.
  std::shared_ptr<ShareWhere> where_;
  // Runs finished while the link was not yet started (an old one ending).
  std::vector<std::function<std::string()>> waiting_runs_;
  std::unique_ptr<share::ClassLink> link_;
  // Links turned off and still saying "offline": a new one starts after them,
  // as they hold the outbox until they end.
  std::vector<std::unique_ptr<share::ClassLink>> ending_;
  QTimer watch_;
};

// The dialog of the choice: the broker, the class, the PC's name, the
// password file and TLS's authority; what the lab's setting gives is shown and
// cannot be changed here. OK is refused, with the reason shown, while the
// choice is not one that can be used.
class ShareDialog : public QDialog {
  Q_OBJECT

 public:
  ShareDialog(const ShareChoice& choice, const share::ClassSetting& lab, QWidget* parent = nullptr);
  ShareChoice choice() const;
  QLineEdit* field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
  QLabel* problem() const { return problem_; }
  void accept() override;

 private:
  std::array<QLineEdit*, 5> fields_{};  // broker, class, name, password file, cafile
  QLabel* problem_;
};

// The switch in the window: "Share with the class", its state beside it, and
// "Where..." for the dialog.
class ShareSwitch : public QWidget {
  Q_OBJECT

 public:
  explicit ShareSwitch(ClassShare& share, QWidget* parent = nullptr);
  QCheckBox* box() const { return box_; }
  QLabel* state() const { return state_; }
  // Opens the dialog; true when a choice was taken.
  bool choose();

 private:
  void show_state();

  ClassShare& share_;
  QCheckBox* box_;
  QLabel* state_;
  QPushButton* where_;
};

}  // namespace korva::recorder
