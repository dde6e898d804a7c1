// Internal: a text-keyed map that remembers the order in which keys were first added, with
// constant-time lookup and stable element addresses (an element stays where it is until erased).
// Promises nothing beyond the item store's needs.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Pelorin::Detail
{

struct TextHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename V> class OrderedMap
{
public:
    using Entry = std::pair<const std::string, V>;
    using List = std::list<Entry>;

    OrderedMap() = default;
    OrderedMap(const OrderedMap& o) : Entries(o.Entries) { Reindex(); }
    OrderedMap& operator=(const OrderedMap& o)
    {
        if (this != &o)
        {
            Entries = o.Entries;
            Reindex();
        }
        return *this;
    }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    V* Find(std::string_view key)
    {
        auto it = Index.find(key);
        return it == Index.end() ? nullptr : &it->second->second;
    }
    const V* Find(std::string_view key) const
    {
        auto it = Index.find(key);
        return it == Index.end() ? nullptr : &it->second->second;
    }
    /// Adds `key` at the end; an existing key keeps its place and value.
    V& Insert(std::string_view key, V value)
    {
        if (V* v = Find(key)) return *v;
        Entries.emplace_back(std::string(key), std::move(value));
        auto last = std::prev(Entries.end());
        Index.emplace(last->first, last);
        return last->second;
    }
    bool Erase(std::string_view key)
    {
        auto it = Index.find(key);
        if (it == Index.end()) return false;
        auto pos = it->second;
        Index.erase(it);
        Entries.erase(pos);
        return true;
    }
    void Clear()
    {
        Index.clear();
        Entries.clear();
    }
    std::size_t Size() const { return Entries.size(); }
    bool Empty() const { return Entries.empty(); }

    typename List::iterator begin() { return Entries.begin(); }
    typename List::iterator end() { return Entries.end(); }
    typename List::const_iterator begin() const { return Entries.begin(); }
    typename List::const_iterator end() const { return Entries.end(); }

private:
    void Reindex()
    {
        Index.clear();
        for (auto it = Entries.begin(); it != Entries.end(); ++it) Index.emplace(it->first, it);
    }

    List Entries;
    std::unordered_map<std::string_view, typename List::iterator, TextHash, std::equal_to<>> Index;
};

} // namespace Pelorin::Detail
