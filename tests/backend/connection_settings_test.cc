#include "backend/connection_settings.h"

#include <gtest/gtest.h>

namespace tarvelin::backend {
namespace {

TEST(ConnectionSettings, ReadsEachDriver) {
  auto sqlite = ParseConnectionText("driver=sqlite;database=/srv/mail/config/tarvelin.db");
  ASSERT_TRUE(sqlite.ok()) << sqlite.status().ToString();
  EXPECT_EQ(sqlite->driver, Driver::kSqlite);
  EXPECT_EQ(sqlite->database, "/srv/mail/config/tarvelin.db");

  auto postgres =
      ParseConnectionText("Driver=PostgreSQL;HOST=/run/pg;port=5433;dbname=mail;user=m;password=a=b");
  ASSERT_TRUE(postgres.ok()) << postgres.status().ToString();
  EXPECT_EQ(postgres->driver, Driver::kPostgres);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(postgres->postgres, (Pairs{{"host", "/run/pg"},
                                       {"port", "5433"},
                                       {"dbname", "mail"},
                                       {"user", "m"},
                                       {"password", "a=b"}}));

  auto uri = ParseConnectionText("postgresql://m:secret@db.example/mail");
  ASSERT_TRUE(uri.ok());
  EXPECT_EQ(uri->driver, Driver::kPostgres);
  EXPECT_EQ(uri->uri, "postgresql://m:secret@db.example/mail");
}

TEST(ConnectionSettings, RefusesWithTheReason) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"driver=mysql;database=/x", "unknown driver 'mysql' (sqlite or postgresql)"},
      {"driver=sqlite;database=/x;colour=red", "unknown key 'colour' in the connection text"},
      {"driver=sqlite;database=x.db", "database 'x.db' is not an absolute path"},
      {"driver=sqlite", "the connection text names no database"},
      {"", "the connection text names no database"},
      {"driver=sqlite;database=/x;host=h", "key 'host' does not apply to the sqlite driver"},
      {"driver=postgresql;database=/x",
       "key 'database' does not apply to the postgresql driver (use dbname)"},
      {"driver=postgresql;password", "'password' in the connection text is not key=value"},
  };
  for (const auto& c : cases) {
    auto settings = ParseConnectionText(c.text);
    ASSERT_FALSE(settings.ok()) << c.text;
    EXPECT_EQ(settings.status().message(), c.message) << c.text;
  }
}

TEST(ConnectionSettings, RedactsThePasswordInEveryForm) {
  const struct {
    const char* text;
    const char* redacted;
  } cases[] = {
      {"driver=postgresql;user=m;password=s3cret;host=h",
       "driver=postgresql;user=m;password=***;host=h"},
      {"driver=postgresql;PassWord = s3cret", "driver=postgresql;PassWord =***"},
      {"postgresql://m:s3cret@h/db", "postgresql://m:***@h/db"},
      {"postgres://m@h/db", "postgres://m@h/db"},
      {"driver=sqlite;database=/x", "driver=sqlite;database=/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactConnectionText(c.text), c.redacted) << c.text;
  auto settings = ParseConnectionText("driver=postgresql;user=m;password=s3cret;colour=1");
  EXPECT_EQ(settings.status().message().find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace tarvelin::backend
