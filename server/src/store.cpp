/*
 * Picks the store by how the address begins: either PostgreSQL scheme, in lower case, gives a
 * PgStore, and any other text a BoardStore.
 */
#include "store.h"

#include "board_store.h"
#include "pg_store.h"

namespace quorvex::board {

bool is_postgres_address(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> open_store(const std::string& db, Store::Access access) {
    if (is_postgres_address(db)) return std::make_unique<PgStore>(db, access);
    return std::make_unique<BoardStore>(db, access);
}

}  // namespace quorvex::board
