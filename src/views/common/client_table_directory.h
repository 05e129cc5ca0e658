#pragma once
// The client data that slot texts show, read from the calling thread's client table: the name
// last name first, the city and the telephones in their pictures.

#include "views/common/schedule_column.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vt::tables {
class WorkArea;
}

namespace vt {

struct Settings;

class ClientTableDirectory : public ClientDirectory {
 public:
  // Lays a stored telephone number into a picture ("@R (999) 999-9999").
  using PhoneFormat = std::function<std::string(std::string_view number, std::string_view picture)>;

  struct Options {
    int primaryPhone = 1;  // 1 day, 2 business, 3 cell, 4 fax
    std::array<std::string, 2> phonePictures{"@R (999) 999-9999", "@R (999) 999-9999"};  // cell: 2
    PhoneFormat format;    // the number trimmed when not set
    static Options from(const Settings& settings, PhoneFormat format);
  };

  // `clients` is the calling thread's work area of the client table; with the tag ClientCode
  // attached clients are sought on it, otherwise by a scan.
  ClientTableDirectory(tables::WorkArea& clients, Options options);

  bool find(std::string_view clientId, ClientFacts& out) override;
  bool stillNamed(std::string_view clientId, std::string_view name) override;

 private:
  tables::WorkArea& clients_;
  Options options_;
  int commentsField_ = -2;  // the field of the clients' notes, -1 when the table has none; -2 not looked at yet
};

// The facts of a client from its stored name, city and telephones (day, business, cell, fax).
ClientFacts clientFacts(std::string_view firstName, std::string_view lastName, std::string_view city,
                        const std::array<std::string, 4>& phones, const ClientTableDirectory::Options& options);

// The client facts of one load of several days (a week, a group, a refresh pass), each client
// read from the table once: a client booked on several of the days costs one look-up. Results,
// "no such client" included, hold until the cache is cleared or goes; a cache lives for one load
// only, so a change made meanwhile at another station shows at the next load.
class ClientFactsCache : public ClientDirectory {
 public:
  explicit ClientFactsCache(ClientDirectory& source) : source_(source) {}
  bool find(std::string_view clientId, ClientFacts& out) override;
  // Read now, never from the cache.
  bool stillNamed(std::string_view clientId, std::string_view name) override { return source_.stillNamed(clientId, name); }
  void clear() { known_.clear(); }

 private:
  struct Known {
    bool found = false;
    ClientFacts facts;
  };
  ClientDirectory& source_;
  std::map<std::string, Known, std::less<>> known_;
};

}  // namespace vt
