// The reader's retrieval of a list of bibliographic records, as a
// correction run retrieves each record it works: the baseline that
// bench/catalogue.sh sets a run's time against.
//
//   qm_catalogue_retrieve --dsn NAME --uid USER --pwd-env VAR --prefix P IDS
//
// IDS is a file of record numbers, one a line. Prints how many records came
// back; exit status 0 when every one did.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "common/component_error.h"
#include "common/context.h"
#include "ilsreader/quorle_class7.h"

int main(int argc, char** argv) {
  using namespace quillmend;
  std::string dsn, uid, pwd_env, prefix, ids;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--dsn") dsn = value;
    else if (name == "--uid") uid = value;
    else if (name == "--pwd-env") pwd_env = value;
    else if (name == "--prefix") prefix = value;
    else break;
  }
  if (argc % 2 == 0) ids = argv[argc - 1];
  const char* password = pwd_env.empty() ? nullptr : std::getenv(pwd_env.c_str());
  if (dsn.empty() || ids.empty()) {
    std::cerr << "usage: qm_catalogue_retrieve --dsn NAME --uid USER --pwd-env VAR --prefix P IDS\n";
    return 2;
  }
  std::vector<std::string> numbers;
  std::ifstream in(ids);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) numbers.push_back(line);
  Context context;
  ilsreader::QuorleClass7 reader(context);
  reader.DSN(dsn);
  reader.uID(uid);
  reader.PWD(password != nullptr ? password : "");
  reader.TableNamePrefix(prefix);
  std::size_t found = 0;
  try {
    for (const std::string& number : numbers) {
      reader.RetrieveBibRecord(number);
      if (!reader.BibRecord().empty() && reader.BibDateLastModifiedVB() > 0) ++found;
    }
  } catch (const ComponentError& e) {
    std::cerr << "qm_catalogue_retrieve: " << e.what() << "\n";
    return 1;
  }
  std::printf("%zu of %zu records retrieved\n", found, numbers.size());
  return found == numbers.size() ? 0 : 1;
}
