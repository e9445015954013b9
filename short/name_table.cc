#include "short/name_table.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "common/basic_text.h"
#include "common/text.h"
#include "short/serial_numbers.h"

namespace kv::short_names {

void NameTable::refresh_index() {
  if (!index_stale_) return;
  // The sort moved the names away from the numbers the index holds.
  known_.clear();
  for (std::size_t i = 0; i < names_.size(); ++i) known_.add(names_, i);
  index_stale_ = false;
}

void NameTable::prefetch(std::string_view name) {
  refresh_index();
  known_.prefetch(name_hash(name));
}

std::size_t NameTable::find(std::string_view name) {
  refresh_index();
  return known_.find(name, names_);
}

// Kept a call of its own: inlined into the scan's callback, as the
// optimiser came to do, pass 1 over a million lines with few names took a
// tenth more processor time (565 against 520 ms, its batches then shared
// among threads).
[[gnu::noinline]] void NameTable::record(std::string_view name) {
  refresh_index();
  const std::uint32_t hash = name_hash(name);
  if (known_.find(name, hash, names_) != NameIndex::kAbsent) return;
  names_.emplace_back(name);
  known_.add(hash, names_.size() - 1);
}

namespace {

// Eight bytes of a name from `from` as a number that orders as the bytes
// do; a shorter name is padded with zeros, which no name holds, so a
// prefix comes first.  Read as one load where the name has the eight
// bytes, byte by byte otherwise.
std::uint64_t order_key(const std::string& name, std::size_t from) {
  std::uint64_t key = 0;
  if (name.size() >= from + 8) {
    std::memcpy(&key, name.data() + from, 8);
    return __builtin_bswap64(key);  // the first byte the highest
  }
  for (std::size_t i = from; i < from + 8; ++i) {
    key <<= 8;
    if (i < name.size()) key |= static_cast<unsigned char>(name[i]);
  }
  return key;
}

// A name in the two sorts: eight of its bytes as order_key gives them,
// which settle most steps of the alphabetical sort without a look at the
// name, its length, the key of the sort by length, and which name it is.
// Sixteen bytes, so that the places of 100,000 names fill few pages.
struct Place {
  std::uint64_t bytes;
  std::uint32_t name;
  std::uint32_t length;
};

// The names in the order of positions into the list.
void put_in_order(std::vector<std::string>& names, const NameOrder& order) {
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (const std::size_t name : order) sorted.push_back(std::move(names[name]));
  names = std::move(sorted);
}

// The positions not settled yet, grouped by the length of the name each
// holds, so that the first position holding a name shorter than a given
// one is the least of a few group heads.  A program's names are at most 41
// characters long, so there are few groups.  The sort takes only a group's
// head, so each group is two queues in rising order, their fronts its
// head: the positions its names held before the sort, and the positions
// it has been entered at since.  A name is moved to the first position
// behind the settled ones that holds a shorter name, past names at least
// as long as itself, and such a stretch only fills with longer names:
// while the group holds that position, it is entered only behind it.
// Every step is a step of a queue, whatever the mix of lengths, where one
// long name among many short ones had made each step search the rest of
// the table for the group's next position.
class PositionsByLength {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  explicit PositionsByLength(const std::vector<Place>& places) {
    // The groups of the distinct lengths, counted out rather than sorted:
    // there are few.
    std::size_t longest = 0;
    for (const Place& place : places)
      longest = std::max<std::size_t>(longest, place.length);
    group_by_length_.assign(places.empty() ? 0 : longest + 1, npos);
    for (const Place& place : places) group_by_length_[place.length] = 0;
    std::size_t groups = 0;
    for (std::size_t& group : group_by_length_)
      if (group != npos) group = groups++;
    groups_.resize(groups);
    heads_.assign(groups, npos);
    for (std::size_t i = 0; i < places.size(); ++i)
      groups_[group_of(places[i].length)].held.push_back(
          static_cast<std::uint32_t>(i));
    for (std::size_t g = 0; g < groups; ++g) heads_[g] = groups_[g].head();
  }

  // The group of a length that a name of the table has.
  std::size_t group_of(std::size_t length) const {
    return group_by_length_[length];
  }

  // The first position that holds a name of a group below `group`, and
  // that name's group; npos for both when there is none.  The heads of the
  // groups are kept side by side, so that this loop, run for every
  // position, reads one line of the cache rather than a word of each
  // group's queues.
  // Written without a branch, which the heads made a guess, and from the
  // first group that holds a position: those below it hold none.
  std::pair<std::size_t, std::size_t> first_below(std::size_t group) const {
    std::size_t first = npos, its_group = npos;
    for (std::size_t g = lowest_; g < group; ++g) {
      const bool before = heads_[g] < first;
      first = before ? heads_[g] : first;
      its_group = before ? g : its_group;
    }
    return {first, its_group};
  }

  // Takes the group's first position out: it is settled, or about to
  // receive a name of another group.
  void take_first(std::size_t group) {
    groups_[group].take_head();
    heads_[group] = groups_[group].head();
    while (lowest_ < heads_.size() && heads_[lowest_] == npos) ++lowest_;
  }

  // Enters a position behind every position the group holds that it has
  // been entered at.
  void enter(std::size_t group, std::size_t position) {
    groups_[group].enter(static_cast<std::uint32_t>(position));
    heads_[group] = std::min(heads_[group], position);
    lowest_ = std::min(lowest_, group);
  }

 private:
  // Two queues, each a list and the place of its front.  The entered
  // positions are moved down to the start of their list once half of it
  // has been taken, so that it holds no more than twice the positions the
  // group has been entered at and still holds.
  struct Group {
    std::vector<std::uint32_t> held;     // before the sort, in rising order
    std::size_t next_held = 0;           // the first of them not taken
    std::vector<std::uint32_t> entered;  // since, in rising order
    std::size_t next_entered = 0;

    std::size_t head() const {
      const std::size_t first_held =
          next_held < held.size() ? held[next_held] : npos;
      const std::size_t first_entered =
          next_entered < entered.size() ? entered[next_entered] : npos;
      return std::min(first_held, first_entered);
    }
    void take_head() {
      const bool held_left = next_held < held.size();
      if (next_entered < entered.size() &&
          (!held_left || entered[next_entered] < held[next_held]))
        ++next_entered;
      else
        ++next_held;
    }
    void enter(std::uint32_t position) {
      assert(next_entered == entered.size() || entered.back() < position);
      if (next_entered > entered.size() / 2) {
        const auto taken = static_cast<std::ptrdiff_t>(next_entered);
        entered.erase(entered.begin(), entered.begin() + taken);
        next_entered = 0;
      }
      entered.push_back(position);
    }
  };

  // For each length up to the longest, its group (the groups in the order
  // of their lengths), npos for a length that no name has.
  std::vector<std::size_t> group_by_length_;
  std::vector<Group> groups_;
  std::vector<std::size_t> heads_;  // each group's first position, or npos
  std::size_t lowest_ = 0;  // the first group with a position, or groups
};

}  // namespace

namespace {

// Below this many places a bucket is sorted by comparisons.
constexpr std::size_t kFewPlaces = 32;

// Sorts the places [begin, end) of `from`, whose names share their first
// `depth` bytes, into the same range of `sorted`: by their next byte into
// buckets and each bucket on by the bytes after it (a most-significant-
// digit radix sort).  `from` and `to` are the two arrays, the places and a
// spare as large, in either role: each distribution moves a bucket from
// one to the other, where copying it back had moved every place once
// more.  A place's `bytes` are those of its name from `depth` rounded down
// to eight, or the eight before them, which the bucket shares.  A
// comparison sort had mispredicted nearly every branch: on 100,000 names
// this takes a third of its time.  Names share long prefixes (AMT10,
// AMT11...), so a byte that all places of a bucket share costs one count
// and no move.
void radix_sort(const std::vector<std::string>& names, Place* from, Place* to,
                Place* sorted, std::size_t begin, std::size_t end,
                std::size_t depth) {
  for (; end - begin >= kFewPlaces; ++depth) {
    if (depth % 8 == 0 && depth > 0) {
      // The eight bytes held are alike: the next eight of each name.
      bool all_ended = true;
      for (std::size_t i = begin; i < end; ++i) {
        from[i].bytes = order_key(names[from[i].name], depth);
        all_ended &= from[i].length <= depth;
      }
      if (all_ended) break;  // names alike in every byte, in any order
    }
    const unsigned shift = 56 - 8 * (depth % 8);
    const auto byte_of = [shift](const Place& place) {
      return static_cast<std::size_t>(place.bytes >> shift) & 0xFF;
    };
    std::array<std::size_t, 257> start{};
    for (std::size_t i = begin; i < end; ++i) ++start[byte_of(from[i]) + 1];
    if (start[byte_of(from[begin]) + 1] == end - begin) continue;
    start[0] = begin;
    for (std::size_t byte = 1; byte <= 256; ++byte)
      start[byte] += start[byte - 1];
    std::array<std::size_t, 256> next;
    std::copy(start.begin(), start.end() - 1, next.begin());
    for (std::size_t i = begin; i < end; ++i)
      to[next[byte_of(from[i])]++] = from[i];
    for (std::size_t byte = 0; byte < 256; ++byte)
      if (start[byte] < start[byte + 1])
        radix_sort(names, to, from, sorted, start[byte], start[byte + 1],
                   depth + 1);
    return;
  }
  // A few places: compared by the bytes they hold, then in full.
  std::sort(from + begin, from + end,
            [&names](const Place& a, const Place& b) {
              if (a.bytes != b.bytes) return a.bytes < b.bytes;
              return names[a.name].compare(names[b.name]) < 0;
            });
  if (from != sorted) std::copy(from + begin, from + end, sorted + begin);
}

// Exchanging whenever entry i compares greater leaves at each i the least of
// the entries from i on: plain sorted order, which any sort gives.
std::vector<Place> alphabetical_places(const std::vector<std::string>& names) {
  std::vector<Place> places;
  places.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    places.push_back({order_key(names[i], 0), static_cast<std::uint32_t>(i),
                      static_cast<std::uint32_t>(names[i].size())});
  // Left unset: each place is written before it is read.
  const std::unique_ptr<Place[]> spare(new Place[places.size()]);
  radix_sort(names, places.data(), spare.get(), places.data(), 0,
             places.size(), 0);
  return places;
}

// Within one length the exchanges leave an order no stable sort gives, so
// they are replayed.  While position i is settled, its holder changes places
// only with a later entry shorter than itself, the first one after the last
// exchange; the new holder is shorter still, so there is at most one
// exchange per length, and the heads of the shorter lengths' groups find
// each one.  Measured on 100,000 names, this takes a tenth of the time of
// a search in a tree of the shortest lengths over ranges of positions.
// `places` are the names in the order before the sort.
NameOrder order_by_length(std::vector<Place> places) {
  PositionsByLength ahead(places);
  for (std::size_t i = 0; i + 1 < places.size(); ++i) {
    std::size_t group = ahead.group_of(places[i].length);
    ahead.take_first(group);  // i itself, the first position left
    for (auto [j, shorter] = ahead.first_below(group);
         j != PositionsByLength::npos; std::tie(j, shorter) =
                                           ahead.first_below(group)) {
      std::swap(places[i], places[j]);
      ahead.take_first(shorter);
      ahead.enter(group, j);
      group = shorter;
    }
  }
  NameOrder order(places.size());
  for (std::size_t i = 0; i < places.size(); ++i) order[i] = places[i].name;
  return order;
}

}  // namespace

NameOrder table_order(const std::vector<std::string>& names) {
  return order_by_length(alphabetical_places(names));
}

void NameTable::sort() {
  put_in_order(names_, table_order(names_));
  index_stale_ = true;
}

NameOrder NameTable::sorted_order() const { return table_order(names_); }

void NameTable::absorb(NameTable&& later) {
  if (names_.empty()) {
    *this = std::move(later);
    return;
  }
  refresh_index();
  // Nearly every look-up of a large table misses the cache, and waited for
  // its slot: the slots of the names a few turns ahead are fetched
  // meanwhile.
  constexpr std::size_t kAhead = 8;
  std::vector<std::uint32_t> hashes;
  hashes.reserve(later.names_.size());
  for (const std::string& name : later.names_)
    hashes.push_back(name_hash(name));
  for (std::size_t i = 0; i < later.names_.size(); ++i) {
    if (i + kAhead < hashes.size()) known_.prefetch(hashes[i + kAhead]);
    std::string& name = later.names_[i];
    if (known_.find(name, hashes[i], names_) != NameIndex::kAbsent) continue;
    names_.push_back(std::move(name));
    known_.add(hashes[i], names_.size() - 1);
  }
}

std::pair<std::vector<std::string>, NameIndex> NameTable::release() && {
  refresh_index();
  return {std::move(names_), std::move(known_)};
}

void sort_alphabetically(std::vector<std::string>& names) {
  NameOrder order;
  order.reserve(names.size());
  for (const Place& place : alphabetical_places(names))
    order.push_back(place.name);
  put_in_order(names, order);
}

void sort_by_length(std::vector<std::string>& names) {
  std::vector<Place> places;
  places.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    places.push_back({0, static_cast<std::uint32_t>(i),
                      static_cast<std::uint32_t>(names[i].size())});
  put_in_order(names, order_by_length(std::move(places)));
}

bool is_renamable(std::string_view name) {
  const bool one_letter =
      name.size() == 1 || (name.size() == 2 && is_type_suffix(name[1]));
  return !one_letter;
}

namespace {

// Where each type suffix has its letters in DefaultTypes.
std::size_t type_index(char suffix) {
  switch (suffix) {
    case '%': return 0;
    case '!': return 1;
    case '#': return 2;
    default: return 3;  // $
  }
}

// The bit of the name's first letter; 0 for any other first character.
LetterSet first_letter_bit(std::string_view name) {
  if (name.empty() || !is_letter(name[0])) return 0;
  return LetterSet{1} << (upper(name[0]) - 'A');
}

constexpr LetterSet kX = LetterSet{1} << ('X' - 'A');
constexpr LetterSet kAllLetters = (LetterSet{1} << 26) - 1;

bool has_suffix(std::string_view name) {
  return name.size() > 1 && is_type_suffix(name.back());
}

}  // namespace

void DefaultTypes::declare(const Declaration& declaration) {
  const LetterSet letters = declaration.letters & kAllLetters;
  listed_[type_index(declaration.type)] |= letters;
  unlike_x_ |= (letters & kX) ? kAllLetters & ~letters : letters;
}

void DefaultTypes::merge(const DefaultTypes& more) {
  for (std::size_t type = 0; type < listed_.size(); ++type)
    listed_[type] |= more.listed_[type];
  unlike_x_ |= more.unlike_x_;
}

bool DefaultTypes::keeps_type_as_x(std::string_view name) const {
  if (name.empty() || is_type_suffix(name.back())) return true;
  return (first_letter_bit(name) & unlike_x_) == 0;
}

bool DefaultTypes::may_be_default(std::string_view name) const {
  if (!has_suffix(name)) return false;
  return name.back() == '!' ||
         (listed_[type_index(name.back())] & first_letter_bit(name)) != 0;
}

bool DefaultTypes::has_mixed_types(char letter) const {
  const LetterSet bit = first_letter_bit(std::string_view(&letter, 1));
  int types = 0;
  for (LetterSet listed : listed_) types += (listed & bit) != 0;
  return types > 1;
}

std::string new_name(std::size_t serial, std::string_view name) {
  // Written from the back into a buffer of the most characters: one
  // string made, with no formatting and no second pass to upper-case.
  char text[1 + 2 * sizeof serial + 1];
  std::size_t start = sizeof text;
  if (!name.empty() && is_type_suffix(name.back())) text[--start] = name.back();
  do {
    text[--start] = "0123456789ABCDEF"[serial % 16];
    serial /= 16;
  } while (serial != 0);
  text[--start] = 'X';
  return std::string(text + start, sizeof text - start);
}

namespace {

std::string_view base_of(std::string_view name) {
  return has_suffix(name) ? name.substr(0, name.size() - 1) : name;
}

// The spellings of the table that share one fate (see plan_renaming).
// Sixteen bytes, its name found through its first spelling, for the few
// pages that 100,000 of them fill.
struct Variable {
  static constexpr std::uint32_t kNotWanted = static_cast<std::uint32_t>(-1);

  std::uint32_t first = 0;  // the position of its first spelling
  std::uint32_t spellings = 0;
  // Its place among the variables that want a serial number.
  std::uint32_t wanted = kNotWanted;
  bool has_bare = false;        // the spelling without a suffix is one
  bool must_keep = false;       // whatever the serial numbers
};

// The key under which a spelling finds its variable: the base for a name
// without a suffix and for a suffix that may be the default type, the
// spelling itself otherwise.
std::string_view key_of(std::string_view name, const DefaultTypes& types) {
  return !has_suffix(name) || types.may_be_default(name) ? base_of(name)
                                                         : name;
}

// PositionOf: the position in `sorted` of a name, kNone where it holds
// none (a call, inline, for each name of the table); Prefetch: fetches
// into the cache what that look-up of a name will read.
template <class PositionOf, class Prefetch>
class Planner {
 public:
  static constexpr std::size_t kNone = NameIndex::kAbsent;

  // `distinct` tells that `sorted` holds each name once, as a table does:
  // then a name's position is where it stands, with no look-up.
  Planner(const std::vector<std::string_view>& sorted, bool distinct,
          PositionOf position_of, Prefetch prefetch,
          const DefaultTypes& types,
          const std::unordered_set<std::string>& kept)
      : sorted_(sorted),
        distinct_(distinct),
        position_of_(position_of),
        prefetch_(prefetch),
        types_(types),
        kept_(kept) {}

  // The serial number of each name of the table, kNoSerial for a name
  // that keeps its spelling.
  std::vector<std::size_t> serials() {
    find_variables();
    mark_those_that_must_keep();
    const std::vector<std::size_t> given = number_the_others();
    std::vector<std::size_t> serials;
    serials.reserve(sorted_.size());
    for (const std::uint32_t variable : variable_of_) {
      const std::uint32_t wanted = variables_[variable].wanted;
      serials.push_back(wanted == Variable::kNotWanted ? kNoSerial
                                                       : given[wanted]);
    }
    return serials;
  }

 private:
  // Groups the spellings; a spelling with a suffix joins the name without
  // one only when the table holds that name.  The variable of a name
  // without a suffix is kept at that name's position in the table.
  void find_variables() {
    constexpr std::uint32_t kNoVariable = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> variable_at(sorted_.size(), kNoVariable);
    variable_of_.reserve(sorted_.size());
    variables_.reserve(sorted_.size());
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
      // Nearly every look-up of a large table misses the cache: what the
      // look-up a few names ahead reads is fetched meanwhile.
      constexpr std::size_t kAhead = 8;
      if (i + kAhead < sorted_.size()) {
        const std::string_view ahead = sorted_[i + kAhead];
        if (!distinct_ || has_suffix(ahead)) {
          const auto looked_up = bare_looked_up(ahead);
          if (looked_up) prefetch_(*looked_up);
        }
      }
      const std::string_view name = sorted_[i];
      std::size_t bare = kNone;  // the position of the name without suffix
      if (distinct_ && !has_suffix(name)) {
        bare = i;
      } else if (const auto looked_up = bare_looked_up(name)) {
        bare = position_of_(*looked_up);
      }
      std::uint32_t index = static_cast<std::uint32_t>(variables_.size());
      if (bare != kNone) {
        if (variable_at[bare] == kNoVariable) variable_at[bare] = index;
        index = variable_at[bare];
      }
      if (index == variables_.size())
        variables_.push_back({.first = static_cast<std::uint32_t>(i)});
      Variable& variable = variables_[index];
      variable.has_bare |= !has_suffix(name);
      ++variable.spellings;
      variable_of_.push_back(index);
    }
  }

  // The name without a suffix that a spelling joins, to be looked up;
  // none for a spelling with a suffix of its own type.
  std::optional<std::string_view> bare_looked_up(std::string_view name) const {
    if (!has_suffix(name)) return name;
    const std::string_view key = key_of(name, types_);
    if (key.size() < name.size()) return key;
    return std::nullopt;
  }

  // The variables that keep their spelling whatever the serial numbers,
  // and the numbers that their spellings are written as.
  void mark_those_that_must_keep() {
    std::vector<std::string_view> kept_keys;
    kept_keys.reserve(kept_.size());
    NameIndex kept_index;
    for (const std::string& name : kept_) {
      kept_keys.push_back(key_of(name, types_));
      kept_index.add(kept_keys, kept_keys.size() - 1);
      keep_serial_of(name);
    }
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
      Variable& variable = variables_[variable_of_[i]];
      const std::string_view name = sorted_[i];
      variable.must_keep |=
          !is_renamable(name) ||
          (!kept_.empty() &&
           kept_index.find(key_of(name, types_), kept_keys) != kNone);
    }
    for (Variable& variable : variables_) {
      const std::string_view base = base_of(sorted_[variable.first]);
      if (variable.has_bare) {
        variable.must_keep |=
            !types_.keeps_type_as_x(base) ||
            (variable.spellings > 1 && types_.has_mixed_types(base[0]));
      }
      if (variable.must_keep) keep_serial_of(base);
    }
  }

  void keep_serial_of(std::string_view name) {
    const std::size_t serial = serial_written_as(base_of(name));
    if (serial != kNoSerial) taken_.insert(serial);
  }

  // The serial numbers of the variables that want one, in their order.
  std::vector<std::size_t> number_the_others() {
    std::vector<SerialWanted> wanted;
    wanted.reserve(variables_.size());
    for (Variable& variable : variables_) {
      if (variable.must_keep) continue;
      const std::string_view base = base_of(sorted_[variable.first]);
      variable.wanted = static_cast<std::uint32_t>(wanted.size());
      wanted.push_back({base.size(), serial_written_as(base)});
    }
    return give_serials(wanted, std::move(taken_));
  }

  const std::vector<std::string_view>& sorted_;
  const bool distinct_;
  const PositionOf position_of_;
  const Prefetch prefetch_;
  const DefaultTypes& types_;
  const std::unordered_set<std::string>& kept_;
  std::vector<Variable> variables_;        // in the order first seen
  std::vector<std::uint32_t> variable_of_;  // for each name of the table
  std::unordered_set<std::size_t> taken_;  // serials that no variable gets
};

// What becomes of each name of the sorted table, from its serial number.
std::vector<Renaming> renamings(const std::vector<std::string_view>& sorted,
                                const std::vector<std::size_t>& serials) {
  std::vector<Renaming> plan;
  plan.reserve(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    Renaming entry{std::string(sorted[i]), serials[i] != kNoSerial, {}};
    if (entry.renamed) entry.new_name = new_name(serials[i], sorted[i]);
    plan.push_back(std::move(entry));
  }
  return plan;
}

}  // namespace

std::vector<Renaming> plan_renaming(
    const std::vector<std::string>& sorted, const DefaultTypes& types,
    const std::unordered_set<std::string>& kept) {
  const std::vector<std::string_view> views(sorted.begin(), sorted.end());
  NameIndex positions;
  positions.reserve(views.size());
  for (std::size_t i = 0; i < views.size(); ++i) positions.add(views, i);
  const auto position_of = [&](std::string_view name) {
    return positions.find(name, views);
  };
  const auto prefetch = [&](std::string_view name) {
    positions.prefetch(name_hash(name));
  };
  Planner planner(views, false, position_of, prefetch, types, kept);
  return renamings(views, planner.serials());
}

void ProgramNames::take(std::string_view record) {
  if (record.find('\t') != std::string_view::npos) {
    with_blanks_.assign(record);
    replace_tabs(with_blanks_);
    record = with_blanks_;
  }
  scan_record(record, *this);
}

void ProgramNames::name(std::size_t, std::size_t, std::string_view name) {
  table_.record(name);
}

void ProgramNames::declaration(const Declaration& declaration) {
  types_.declare(declaration);
}

void ProgramNames::shared(std::string_view name) { shared_.emplace(name); }

void ProgramNames::shares_all() { shares_all_ = true; }

ProgramNames::ProgramNames() = default;
ProgramNames::~ProgramNames() = default;
ProgramNames::ProgramNames(ProgramNames&&) noexcept = default;
ProgramNames& ProgramNames::operator=(ProgramNames&&) noexcept = default;

void ProgramNames::merge(ProgramNames&& later) {
  assert(!settled_ && !later.settled_);
  table_.absorb(std::move(later.table_));
  types_.merge(later.types_);
  shared_.merge(later.shared_);
  shares_all_ |= later.shares_all_;
}

void ProgramNames::settle() {
  if (settled_) return;
  settled_ = true;
  if (shares_all_) shared_.insert(table_.names().begin(), table_.names().end());
  // The names stay where the table holds them, and the index with them;
  // the plan reads copies of them, back to back in sorted order.  It reads
  // each several times in that order, and in the table, where they stand
  // in the order first seen, nearly every read had missed the cache: on
  // 100,000 names, with the new names made in the table's order, the
  // table's work takes an eighth less time.
  copy_in_sorted_order(table_.sorted_order());
  // The table's own index finds a name's place, where an index of the
  // sorted names would have to be made.
  const auto position_of = [&](std::string_view name) {
    const std::size_t found = table_.find(name);
    return found == NameIndex::kAbsent ? found : position_[found];
  };
  const auto prefetch = [&](std::string_view name) { table_.prefetch(name); };
  serials_ =
      Planner(sorted_, true, position_of, prefetch, types_, shared_).serials();
}

void ProgramNames::copy_in_sorted_order(const NameOrder& order) {
  const std::vector<std::string>& names = table_.names();
  std::size_t bytes = 0;
  for (const std::string& name : names) bytes += name.size();
  sorted_text_.reserve(bytes);  // so that no view below moves
  sorted_.reserve(names.size());
  position_.resize(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    // The names a few turns ahead are fetched meanwhile.
    constexpr std::size_t kAhead = 16;
    if (i + kAhead < order.size())
      __builtin_prefetch(&names[order[i + kAhead]]);
    const std::size_t name = order[i];
    position_[name] = i;
    const std::size_t start = sorted_text_.size();
    sorted_text_ += names[name];
    sorted_.emplace_back(sorted_text_.data() + start, names[name].size());
  }
}

std::vector<Renaming> ProgramNames::plan() {
  settle();
  return renamings(sorted_, serials_);
}

RenameMap ProgramNames::renames() && {
  settle();
  // The sorted copies are no longer read: their room serves the new names,
  // which on 100,000 names had faulted in 3 MiB of fresh pages.
  sorted_ = {};
  sorted_text_ = {};
  // In the table's order, which the map keeps: the names and new names
  // are read and written in turn.
  const std::vector<std::string>& names = table_.names();
  std::vector<std::string> new_names;
  new_names.reserve(names.size());  // each written once, in turn
  for (std::size_t name = 0; name < names.size(); ++name) {
    const std::size_t serial = serials_[position_[name]];
    if (serial == kNoSerial)
      new_names.emplace_back();
    else
      new_names.push_back(new_name(serial, names[name]));
  }
  auto [table_names, index] = std::move(table_).release();
  return RenameMap(std::move(table_names), std::move(index),
                   std::move(new_names));
}

RenameMap::RenameMap(std::vector<std::string> names, NameIndex index,
                     std::vector<std::string> new_names)
    : names_(std::move(names)),
      new_names_(std::move(new_names)),
      index_(std::move(index)) {}

void RenameMap::add(std::string name, std::string new_name) {
  names_.push_back(std::move(name));
  new_names_.push_back(std::move(new_name));
  index_.add(names_, names_.size() - 1);
}

std::size_t RenameMap::size() const {
  return static_cast<std::size_t>(
      std::count_if(new_names_.begin(), new_names_.end(),
                    [](const std::string& name) { return !name.empty(); }));
}

void RenameMap::reserve(std::size_t count) {
  names_.reserve(count);
  new_names_.reserve(count);
  index_.reserve(count);
}

const std::string* RenameMap::find(std::string_view name) const {
  const std::size_t number = index_.find(name, names_);
  if (number == NameIndex::kAbsent || new_names_[number].empty())
    return nullptr;
  return &new_names_[number];
}

const std::string& RenameMap::at(std::string_view name) const {
  const std::string* found = find(name);
  if (found == nullptr)
    throw std::out_of_range("a name that keeps its spelling");
  return *found;
}

RenameMap rename_map(const std::vector<Renaming>& plan) {
  RenameMap map;
  map.reserve(plan.size());
  for (const Renaming& entry : plan)
    if (entry.renamed) map.add(entry.name, entry.new_name);
  return map;
}

}  // namespace kv::short_names
