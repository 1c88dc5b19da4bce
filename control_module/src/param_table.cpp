/*
 * Lookups into the constant kKvxIds rows: by ID with a range check, or by name with a linear
 * strcmp scan that returns the first match.
 */
#include "param_table.h"

#include <cstring>

namespace tarsel {

const std::array<ParamInfo, kKvxIdCount>& paramTable() { return kKvxIds; }

const ParamInfo* paramInfo(int id)
{
    return id >= 0 && id < kKvxIdCount ? &kKvxIds[static_cast<std::size_t>(id)] : nullptr;
}

const ParamInfo* paramByName(const char* name)
{
    if (!name)
        return nullptr;
    for (const ParamInfo& row : kKvxIds)
        if (std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

}  // namespace tarsel
