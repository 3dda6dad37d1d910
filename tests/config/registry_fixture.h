/*
 * Gives registry tests a scratch store and short helpers to query keys, read text and spell
 * headings.
 */
#pragma once

#include <gtest/gtest.h>

#include "config/registry/registry_key.h"
#include "support/scratch_registry.h"

namespace kov::pat {

// An empty registry, and the process-wide switches back at their defaults afterwards.
class RegistryFixture : public testing::Test {
 protected:
  void TearDown() override {
    // Both switches are static and would otherwise leak into later tests.
    RegistryKey::DisableWriteAnyRoot();
    RegistryKey::SetDefaultRtxMode(false);
  }

  static bool Exists(WideView fullPath) { return RegistryKey(fullPath, IfMissing::kFail).IsOpen(); }

  static std::wstring TextOf(WideView fullPath, WideView name) {
    // This text remains if the key or a text value is missing.
    WideString text(L"(none)");
    RegistryKey(fullPath, IfMissing::kFail).ReadString(name, text);
    return text.Data();
  }

  static std::string Heading(const std::string& key) { return test::ScratchRegistry::RuntimeHeading(key); }

  test::ScratchRegistry registry_;
};

}  // namespace kov::pat
