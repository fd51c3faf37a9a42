/*
 * Checks that hashPassword yields a salted argon2id string that verifyPassword accepts only for
 * its own password, and that stored values which are not hashes never verify.
 */
#include <gtest/gtest.h>

#include "core/access/password.h"

using namespace korvane;

TEST(Password, HashesVerifyOnlyTheirPassword) {
    const std::string passwords[] = {"", "271828", "a'b\"c%;", "密码123456ab"};
    for (const auto& p : passwords) {
        SCOPED_TRACE(p);
        std::string h = hashPassword(p);
        // find("") returns 0 on any string, so for the empty password the check searches for a
        // control byte instead.
        EXPECT_EQ(h.find(p.empty() ? "\x01" : p), std::string::npos); // never in the clear
        EXPECT_EQ(h.rfind("$argon2id$", 0), 0u);
        EXPECT_TRUE(verifyPassword(h, p));
        EXPECT_FALSE(verifyPassword(h, p + "x"));
    }
    EXPECT_NE(hashPassword("same"), hashPassword("same")); // salted
}

TEST(Password, ValuesThatAreNotHashesNeverMatch) {
    for (const char* stored : {"", "271828", "$argon2id$garbage"})
        EXPECT_FALSE(verifyPassword(stored, stored)) << stored;
}
