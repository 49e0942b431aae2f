// Checks shared by the dispatcher's side tables (text writers, quick parts): each row names a
// command of the table that runs on the blocking pool.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "app/command.h"
#include "app/dispatcher.h"

namespace tw::testsupport {

// Expects every row of `rows` to name a pool command of the table and hands that command to
// `check` for what a table asks further.
template <class Row, class Check>
void expect_pool_rows(std::span<const Row> rows, Check check) {
  ASSERT_FALSE(rows.empty());
  for (const Row& row : rows) {
    const CommandDef* def = select_command(row.name);
    ASSERT_NE(def, nullptr) << row.name;
    EXPECT_EQ(def->mode, Mode::AsyncPool) << row.name;
    check(row, *def);
  }
}

}  // namespace tw::testsupport
