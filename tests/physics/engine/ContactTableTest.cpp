/*
 * Checks that every pair in the contact scene yields at least one contact, then requires the
 * scene's contact table to match the committed CSV byte for byte.
 */
#include "support/PhysicsContactScene.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TEST(PhisicsContactTable, TheSceneOfEveryDispatchRowGivesTheCommittedContacts)
{
    testing_support::PhysicsContactScene scene;
    for (const auto& pair : scene.pairs()) {
        EXPECT_FALSE(pair.contacts.empty()) << pair.name;
    }
    const std::string table = scene.contactTable();
    // Binary mode stops newline translation, so the comparison sees the bytes exactly as stored.
    std::ifstream in(KELMO_FIXTURES_DIR "/physics/contact_table.csv", std::ios::binary);
    ASSERT_TRUE(in.good()) << "the committed table is missing";
    std::stringstream committed;
    committed << in.rdbuf();
    if (committed.str() != table) {
        // Left in the run folder to be compared by hand.
        std::ofstream("contact_table.csv", std::ios::binary) << table;
    }
    EXPECT_EQ(committed.str(), table);
}
