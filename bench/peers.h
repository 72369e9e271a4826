// Adds the peers found at build time to the subjects; the host says which
// were skipped.
#ifndef PALETRIX_BENCH_PEERS_H
#define PALETRIX_BENCH_PEERS_H

#include "subjects.h"

void add_peers(std::vector<Subject> &subjects);

#endif
