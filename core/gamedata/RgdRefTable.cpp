/*
 * Manages one table's life and name, while TRGDTreeBuilder makes and frees the tree below it. A
 * table with an owner record takes its name through that record, up to the table whose ownName_
 * starts the path. Clear keeps the dictionary, but name and parent must be set again before
 * another Build.
 */
#include "gamedata/RgdRefTable.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/RgdTreeBuilder.h"

TRGDRefTable::~TRGDRefTable()
{
    Clear();
}

TStatus TRGDRefTable::Build(const char* buffer, std::int64_t size, std::int64_t tableStart, TLoadResult* result)
{
    // Refused arguments return before the release, so a tree built earlier stays.
    if (buffer == nullptr || size < 0) return rcBadArgument;
    TRGDTreeBuilder::Release(*this);
    refText_.reset();
    TRGDTreeBuilder builder(*this, buffer, size, result);
    return builder.Run(tableStart);
}

void TRGDRefTable::Clear()
{
    // Goes first, since a clear observer may still ask records for their names or bytes.
    TRGDTreeBuilder::Release(*this);
    refText_.reset();
    ownName_.reset();
    owner_ = nullptr;
    parent_ = nullptr;
    buffer_ = nullptr;
    start_ = -1;
}

void TRGDRefTable::ThrowOutOfRange(std::int32_t index) const
{
    throw std::out_of_range("no record " + std::to_string(index) + " in a table of " + std::to_string(entryCount_));
}

void TRGDRefTable::SetName(std::optional<std::string> name)
{
    ownName_ = std::move(name);
    // An owner would take precedence over ownName_ in lookups.
    owner_ = nullptr;
}

bool TRGDRefTable::HasName() const
{
    return owner_ != nullptr ? owner_->HasName() : ownName_.has_value();
}

std::optional<std::string> TRGDRefTable::Name() const
{
    std::string name;
    if (!AppendName(name)) return std::nullopt;
    return name;
}

bool TRGDRefTable::AppendName(std::string& out) const
{
    // Up through the records that own the nested tables to the named table at the top,
    // then down again, appending each record's part.
    std::vector<const TRGDRecord*> chain;
    const TRGDRefTable* table = this;
    // Follows owners, not Parent(), which loops at a root table.
    while (table->owner_ != nullptr) {
        const TRGDRecord* owner = table->owner_;
        if (!owner->HasName() || owner->Parent() == nullptr) return false;
        chain.push_back(owner);
        table = owner->Parent();
    }
    if (!table->ownName_) return false;
    // Nothing is appended before this point, so a failure leaves out unchanged. For
    // GameData["a"]["b"] the chain holds b, a and is read backwards.
    out += *table->ownName_;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->AppendNamePart(out);
    return true;
}
