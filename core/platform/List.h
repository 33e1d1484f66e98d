#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Memory.h"

// Raised when a list is asked to hold a count it cannot: below zero or above MaxListSize.
class EListError : public std::runtime_error {
public:
    explicit EListError(std::int64_t count)
        : std::runtime_error("List capacity out of bounds (" + std::to_string(count) + ")"), count_(count)
    {
    }
    std::int64_t Count() const { return count_; }

private:
    std::int64_t count_;
};

// An ordered list with an explicit capacity whose limit and error are those of the
// original platform's pointer list. T is usually a pointer or a std::unique_ptr; an
// "empty" item is one that compares equal to nullptr.
template <typename T> class TList {
public:
    static constexpr std::int32_t MaxListSize = 134217727; // 0x7FFFFFF

    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    std::int32_t Capacity() const { return capacity_; }

    // Refuses a capacity below zero, above MaxListSize, or below the current count.
    void SetCapacity(std::int64_t capacity)
    {
        if (capacity < Count() || capacity > MaxListSize) throw EListError(capacity);
        if (capacity > static_cast<std::int64_t>(items_.capacity())) {
            items_.reserve(static_cast<std::size_t>(capacity));
            AdviseLargeBlock(items_.data(), sizeof(T) * items_.capacity());
        }
        if (capacity < static_cast<std::int64_t>(items_.capacity()) && capacity == Count()) items_.shrink_to_fit();
        capacity_ = static_cast<std::int32_t>(capacity);
    }

    // Appends at the end, growing the capacity as the platform list does; returns the index.
    std::int32_t Add(T item)
    {
        if (Count() == capacity_) SetCapacity(Grown(capacity_));
        items_.push_back(std::move(item));
        return Count() - 1;
    }

    T& Item(std::int32_t index) { return items_.at(static_cast<std::size_t>(index)); }
    const T& Item(std::int32_t index) const { return items_.at(static_cast<std::size_t>(index)); }
    T& operator[](std::int32_t index) { return Item(index); }
    const T& operator[](std::int32_t index) const { return Item(index); }

    // Removes the empty items, keeping the order of the others. The capacity stays.
    void Pack()
    {
        items_.erase(std::remove_if(items_.begin(), items_.end(), [](const T& item) { return item == nullptr; }),
                     items_.end());
    }

    // In-place sort with a three-way comparison returning <0, 0 or >0; not stable.
    template <typename Compare> void Sort(Compare compare)
    {
        std::sort(items_.begin(), items_.end(), [&](const T& a, const T& b) { return compare(a, b) < 0; });
    }

    void Clear()
    {
        items_.clear();
        items_.shrink_to_fit();
        capacity_ = 0;
    }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    static std::int64_t Grown(std::int32_t capacity)
    {
        if (capacity > 64) return std::int64_t{capacity} + capacity / 4;
        if (capacity > 8) return std::int64_t{capacity} + 16;
        return std::int64_t{capacity} + 4;
    }

    std::vector<T> items_;
    std::int32_t capacity_ = 0;
};
