// Checks of a lab window against its control table: where each control sits, the
// order the Tab key visits them, and where the focus starts.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <initializer_list>

#include "korva/forms/twips.h"

namespace korva::labs::test {

struct Placed {
  const char* name;
  forms::Place place;  // twips, relative to the form or frame that holds it
};

// Each control of `table` sits at its place.
inline void expect_places(const QWidget& form, std::initializer_list<Placed> table) {
  for (const Placed& p : table) {
    const auto* widget = form.findChild<const QWidget*>(QString::fromUtf8(p.name));
    ASSERT_NE(widget, nullptr) << p.name;
    EXPECT_EQ(widget->geometry(), forms::to_pixels(p.place)) << p.name;
  }
}

// The names of the controls that Tab visits, from the one that has the focus once
// the form has shown, round to just before it comes back.
inline QStringList tab_order(QWidget& form) {
  QStringList names;
  QWidget* first = form.focusWidget();
  if (!first) return names;
  QWidget* at = first;
  do {
    if ((at->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !at->objectName().isEmpty() &&
        at->isVisibleTo(&form))
      names << at->objectName();
    at = at->nextInFocusChain();
  } while (at && at != first && names.size() < 64);
  return names;
}

}  // namespace korva::labs::test
