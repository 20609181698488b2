#pragma once

// The fixture, written in a scratch folder and opened once for every test
// of the program that asks for it.

#include <gtest/gtest.h>

#include "fixture_data.h"
#include "scratch_dir.h"
#include "vek/vek.h"

inline const vek_data* opened_fixture() {
  static vek_data* data = [] {
    ScratchDir dir;
    write_fixture();
    char message[256];
    vek_data* opened = vek_open("", message, sizeof message);
    EXPECT_NE(opened, nullptr) << message;
    return opened;
  }();
  return data;
}
