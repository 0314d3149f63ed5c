// Addresses as SMTP takes them without SMTPUTF8 (RFC 5321 mailboxes).
#include <gtest/gtest.h>

#include "platform/net/Mail.h"

namespace {

TEST(Mail, AddressesAreMailboxesThatSmtpTakes) {
  // Underscores and the other signs are taken before the @ only; the domain keeps to letters,
  // digits, hyphens and dots.
  for (const char* d : {"a@example.org", "elena.pena@example.org", "o'donnell+lab@mail.example.org", "x_y-z@a-b.c1",
                        "!#$%&*+-/=?^_`{|}~@example.org"})
    EXPECT_TRUE(mail::DireccionValida(d)) << d;
  const std::string largo(65, 'a');
  // Quoted names and bracketed IP addresses are refused although RFC 5321 has them. The lengths
  // sit just past the limits: 65 against 64 before the @, 64 against 63 in a domain label. The
  // literal is split after \xF1 because the next "a" would be read as a hex digit.
  for (const std::string& d :
       {std::string("elena.pe\xF1" "a@example.org"), std::string("elena@ejempl\xF1o.org"), std::string("@example.org"),
        std::string("a@"), std::string("a"), std::string(".a@example.org"), std::string("a.@example.org"),
        std::string("a..b@example.org"), std::string("a@b@example.org"), std::string("a b@example.org"),
        std::string("\"a\"@example.org"), std::string("a@[127.0.0.1]"), std::string("a@-example.org"),
        std::string("a@example-.org"), std::string("a@example..org"), std::string("a@example.org."),
        std::string("a@exa_mple.org"), std::string("a,b@example.org"), std::string("a@example.org\r\nRCPT"),
        largo + "@example.org", "a@" + std::string(64, 'b') + ".org", "a@" + std::string(250, 'b')})
    EXPECT_FALSE(mail::DireccionValida(d)) << d;
}

}  // namespace
