// A small club for the list query and list output tests: five members (one born on 31 December
// of the previous year, one with an empty and one with a NULL birth date, two born on the 15th on
// different weekdays), contact entries, offices (active, inactive, NULL, of an unknown unit),
// league, honour, memberships, competition data, age classes and start permissions.
#pragma once

#include "lists/lists_fixture.h"

namespace ltest {

class ListRowsTest : public ListsTest {
protected:
    void SetUp() override;
    int year() const;
};

} // namespace ltest
