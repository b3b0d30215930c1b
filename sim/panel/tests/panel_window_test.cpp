// The panel against a private virtual board: what the user does in the window
// reaches the board, and what others do to the board shows up at the next poll.
#include "panel_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "port_option.h"

namespace {

using korva::panel::PanelWindow;
using korva::sim::Board;
using korva::sim::Input;
using korva::sim::WaveKind;

// Each test process gets a board of its own, removed again at the end.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string instance = "panel-test-" + std::to_string(getpid());
    setenv("KORVASIM_INSTANCE", instance.c_str(), 1);
    window_ = std::make_unique<PanelWindow>(Board::attach(888));
  }
  void TearDown() override {
    window_.reset();
    shm_unlink(korva::sim::board_name(888).c_str());
  }
  // The poll tick, as the window's timer gives it.
  void tick() { emit window_->poll_timer()->timeout(); }

  std::unique_ptr<PanelWindow> window_;
};

struct SliderCase {
  Input input;
  Qt::Key key;  // pressed on the slider
  int count;
  const char* volts;
};

TEST_F(PanelTest, SliderKeysSetTheInputAndShowCountAndVolts) {
  const SliderCase cases[] = {
      {Input::Temp, Qt::Key_Home, 0, "0.00 V"},
      {Input::Light, Qt::Key_End, 255, "4.98 V"},
      {Input::Ext4, Qt::Key_End, 255, "4.98 V"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.input));
    const auto& row = window_->input_row(static_cast<int>(c.input));
    QTest::keyClick(row.slider, c.key);
    EXPECT_EQ(window_->board().input_setting(c.input), c.count);
    EXPECT_EQ(row.count->text(), QString::number(c.count));
    EXPECT_EQ(row.volts->text(), QString::fromLatin1(c.volts));
  }
  // Mid scale: 128 counts are 2.5 V.
  const auto& v = window_->input_row(static_cast<int>(Input::V));
  v.slider->setValue(128);
  EXPECT_EQ(window_->board().input_setting(Input::V), 128);
  EXPECT_EQ(v.volts->text(), QStringLiteral("2.50 V"));
}

TEST_F(PanelTest, WaveformChoiceReachesTheBoardAndSurvivesASliderMove) {
  struct Case {
    Input input;
    WaveKind kind;
    double period;
    int amplitude;
  };
  const Case cases[] = {
      {Input::Temp, WaveKind::Sine, 20.0, 30},
      {Input::Light, WaveKind::Ramp, 2.5, 100},
      {Input::Ext2, WaveKind::Noise, 1.0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.input));
    const auto& row = window_->input_row(static_cast<int>(c.input));
    row.wave->setCurrentIndex(static_cast<int>(c.kind));
    row.period->setValue(c.period);
    row.amplitude->setValue(c.amplitude);
    auto wave = window_->board().waveform(c.input);
    EXPECT_EQ(wave.kind, c.kind);
    EXPECT_DOUBLE_EQ(wave.period_s, c.period);
    EXPECT_DOUBLE_EQ(wave.amplitude, c.amplitude);

    // A new centre keeps the input moving.
    QTest::keyClick(row.slider, Qt::Key_PageUp);
    wave = window_->board().waveform(c.input);
    EXPECT_EQ(wave.kind, c.kind);
    EXPECT_DOUBLE_EQ(wave.amplitude, c.amplitude);
    EXPECT_EQ(window_->board().input_setting(c.input), row.slider->value());
  }
  // Back to constant: period and amplitude no longer apply.
  const auto& temp = window_->input_row(0);
  temp.wave->setCurrentIndex(static_cast<int>(WaveKind::Constant));
  EXPECT_EQ(window_->board().waveform(Input::Temp).kind, WaveKind::Constant);
  EXPECT_FALSE(temp.amplitude->isEnabled());
}

TEST_F(PanelTest, WhatAnotherProgramDoesShowsAtTheNextPoll) {
  Board other = Board::attach(888);
  other.set_input(Input::Light, 200);
  other.set_waveform(Input::R, {WaveKind::Sine, 7.0, 12.0});
  other.set_absent(1, true);
  other.set_sda_held_low(true);

  const auto& light = window_->input_row(static_cast<int>(Input::Light));
  EXPECT_NE(light.slider->value(), 200);  // not before the tick
  tick();
  EXPECT_EQ(light.slider->value(), 200);
  EXPECT_EQ(light.count->text(), QStringLiteral("200"));
  EXPECT_EQ(light.volts->text(), QStringLiteral("3.91 V"));
  const auto& r = window_->input_row(static_cast<int>(Input::R));
  EXPECT_EQ(r.wave->currentText(), QStringLiteral("Sine"));
  EXPECT_DOUBLE_EQ(r.period->value(), 7.0);
  EXPECT_EQ(r.amplitude->value(), 12);
  EXPECT_TRUE(window_->presence_switch(0)->isChecked());
  EXPECT_FALSE(window_->presence_switch(1)->isChecked());
  EXPECT_TRUE(window_->sda_hold_switch()->isChecked());
  EXPECT_EQ(window_->lines_label()->text().left(5), QStringLiteral("SDA 0"));

  // Following the board writes nothing back to it.
  EXPECT_EQ(other.waveform(Input::R).kind, WaveKind::Sine);
  EXPECT_EQ(other.input_setting(Input::Light), 200);
}

TEST_F(PanelTest, PresenceSwitchesUnplugAndPlugEachConverter) {
  for (int chip = 0; chip < 2; ++chip) {
    SCOPED_TRACE(chip);
    QCheckBox* present = window_->presence_switch(chip);
    ASSERT_TRUE(present->isChecked());
    QTest::mouseClick(present, Qt::LeftButton);
    EXPECT_TRUE(window_->board().absent(chip));
    EXPECT_FALSE(window_->board().absent(1 - chip));
    QTest::mouseClick(present, Qt::LeftButton);
    EXPECT_FALSE(window_->board().absent(chip));
  }
}

TEST_F(PanelTest, ResetPutsTheBoardBackToPowerOn) {
  Board fresh_reference = Board::attach(888);
  const int default_temp = fresh_reference.input_setting(Input::Temp);
  window_->input_row(0).slider->setValue(default_temp ^ 1);
  QTest::mouseClick(window_->presence_switch(0), Qt::LeftButton);
  ASSERT_TRUE(window_->board().absent(0));

  QTest::mouseClick(window_->reset_button(), Qt::LeftButton);
  EXPECT_EQ(window_->board().input_setting(Input::Temp), default_temp);
  EXPECT_FALSE(window_->board().absent(0));
  EXPECT_EQ(window_->input_row(0).slider->value(), default_temp);
  EXPECT_TRUE(window_->presence_switch(0)->isChecked());
}

TEST(PortOption, ReadsDecimalAndHexAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {"888", 888}, {"0x378", 888}, {"0x3BC", 956}, {" 632 ", 632},
      {"", std::nullopt}, {"lpt1", std::nullopt}, {"0", std::nullopt}, {"65536", std::nullopt},
      {"-888", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(korva::panel::parse_port(QString::fromLatin1(c.text)), c.port);
  }
}

}  // namespace
