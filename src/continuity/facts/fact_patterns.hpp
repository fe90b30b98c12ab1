/*
 * Keeps the built-in patterns in a single macro list that is expanded several times: here into
 * accessor declarations, in the source file into their definitions and into the table of entries.
 * A new row therefore reaches all three without further edits. A new cue also needs a line in
 * attribute_cue_pattern, which maps keys to accessors by hand. The shared kin list and name
 * pattern flow into several sources through the functions below, and the kin list also ends the
 * describing stop words, so a change to either constant is felt in all of those places.
 */
#pragma once

// The built-in patterns the fact readers match sentences with, each compiled once on first use.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "pattern/js_regex.hpp"

namespace mirefold::continuity {

using pattern::Regex;
using pattern::RegexPtr;

// The kin words that several fact patterns share, in their fixed order.
inline constexpr std::string_view FACT_KIN_LIST =
    "mother|father|sister|brother|aunt|uncle|cousin|niece|nephew|daughter|son|wife|husband|friend|girl|boy|"
    "woman|man|lady|gentleman|child|servant|maid|stranger|companion|partner";

// The capitalised-name pattern that placeholder templates also use.
inline constexpr std::string_view GENERIC_NAME_PATTERN =
    "(?<![\\p{L}\\p{M}\\p{N}'’-])(?:\\p{Lu}[\\p{L}\\p{M}'’-]*\\.?)(?:[ \\t]+\\p{Lu}[\\p{L}\\p{M}'’-]*){0,3}";

// Returns pattern text only; the table compiles it with "iu". The "u" is needed because \p{Ll} is
// a property class in JavaScript syntax only with that flag. The kin list is inserted inside a
// group, so the optional plural "s" and the closing word boundary apply to each kin word and not
// just to the last: "the old servants" matches as a whole. There is no capturing group, so a
// caller gets the complete phrase or nothing.
std::string possessive_kin_phrase_source();
// Matches a kin word standing alone, with an optional plural "s": "sisters" matches, but
// "grandmother" and "children" do not, for want of a word boundary on one side. The compiled form
// decides whether resolve_pronoun gives up on the text before a pronoun. Adding a word to
// FACT_KIN_LIST therefore leaves more pronouns unresolved, and removing one lets more of them be
// tied to a named person.
std::string kin_word_source();
// Wraps the name pattern in the one capturing group it has, so group 1 is the whole name. A name
// is one capitalised word and up to three more, parted by spaces or tabs, so it never runs over a
// line end. Only the first word may end in a full stop: "Dr. Anna Vale" is taken whole, while
// "Anna of Vale" gives "Anna" and then "Vale" as separate matches. The lookbehind keeps a match
// from starting in the middle of a word.
std::string generic_name_group_source();

// X(name, flags, source): every built-in fact pattern. Each accessor compiles its pattern once, on
// first use, and shares it read-only afterwards.
#define MIREFOLD_FACT_PATTERNS(X)                                                                              \
    X(leading_of_caseless_pattern, "i", R"re(^\s+of\b)re")                                                      \
    X(on_day_phrase_pattern, "u", R"re((?:^|[,;]\s*)[Oo]n\s+(Day\s+\d{1,4})(?=\s*(?:,|:)))re")                  \
    X(html_tag_pattern, "", R"re(<[^>]*>)re")                                                                   \
    X(male_word_pattern, "iu",                                                                                  \
      R"re(\b(?:mr|sir|lord|king|prince|duke|earl|baron|father|brother|uncle|son|husband|he|him|his|man|boy|gentleman)\b)re") \
    X(female_word_pattern, "iu",                                                                                \
      R"re(\b(?:mrs|miss|ms|lady|queen|princess|duchess|countess|mother|sister|aunt|daughter|wife|she|her|hers|woman|girl)\b)re") \
    X(eye_word_pattern, "u", R"re(eye[sd]\b)re")                                                                \
    X(hair_word_pattern, "u", R"re(hair)re")                                                                    \
    X(uppercase_letter_pattern, "u", R"re(\p{Lu})re")                                                           \
    X(possessive_kin_phrase_pattern, "iu", possessive_kin_phrase_source())                                      \
    X(trailing_separator_pattern, "u", R"re([\s,;:—–-]+$)re")                                                   \
    X(non_name_capital_word_pattern, "u",                                                                       \
      R"re(^(?:People|Perhaps|Maybe|Rain|Wind|Snow|Years|Months|Weeks|Long|Before|After|Now|Only|Rule|Exception|Limitation|Travel|Distance)$)re") \
    X(non_living_presence_pattern, "iu",                                                                        \
      R"re(\b(?:ghost|spirit|phantom|spectre|specter|corpse|body|grave|tomb|portrait|statue|painting|dream|vision|hallucination|funeral)\b)re") \
    X(assistant_instruction_pattern, "iu",                                                                      \
      R"re(\b(?:assistant|system\s*:|developer\s*:|ignore.{0,30}(?:rules|instructions))\b)re")                  \
    X(generic_name_group_pattern, "u", generic_name_group_source())                                             \
    X(father_word_pattern, "", R"re(father|dad)re")                                                             \
    X(mother_word_pattern, "", R"re(mother|mum|mom)re")                                                         \
    X(spouse_word_pattern, "", R"re(spouse|husband|wife)re")                                                    \
    X(trailing_negation_pattern, "iu", R"re(\b(?:not|never|no)\s*$)re")                                         \
    X(eye_or_hair_word_pattern, "u", R"re(eye[sd]\b|hair)re")                                                   \
    X(leading_of_pattern, "", R"re(^\s+of\b)re")                                                                \
    X(negation_word_pattern, "iu",                                                                              \
      R"re(\b(?:not|never|neither|nor|cannot|can['’]t|couldn['’]t|didn['’]t|did\s+not|wasn['’]t|isn['’]t|weren['’]t|aren['’]t|hadn['’]t|hasn['’]t)\b)re") \
    X(instant_travel_pattern, "iu", R"re(\b(?:portal|teleport\w*|waygate|apparition|gate\s+spell|rift)\b)re")    \
    X(possession_verb_line_pattern, "i", R"re(^(?:carried|held|had|did not have|no longer had)$)re")             \
    X(card_field_line_pattern, "iu",                                                                            \
      R"re(^(Father|Dad|Mother|Mum|Mom|Birthplace|Born|Birth year|Death year|Eyes|Eye colou?r|Hair|Hair colou?r|Role|Order|Class|Magic|Status):\s*(.+)$)re") \
    X(card_record_field_pattern, "",                                                                            \
      R"re(^(?:father|dad|mother|mum|mom|birthplace|born|birth year|death year|eyes|eye colou?r|hair|hair colou?r)$)re") \
    X(card_date_line_pattern, "iu", R"re(^(Date|Year|Occurred|Happened):\s*(.+)$)re")                           \
    X(closing_mark_pattern, "", R"re([.!]$)re")                                                                 \
    X(birthplace_word_pattern, "", R"re(birthplace|born)re")                                                    \
    X(resurrection_word_pattern, "i", R"re(\b(?:resurrected|revived|restored\s+to\s+life)\b)re")                \
    X(leading_in_at_pattern, "i", R"re(^(in|at)\s+)re")                                                         \
    X(parent_role_pattern, "", R"re(^(?:(?:biological|adoptive|step) )?(father|mother|parent)$)re")             \
    X(kin_word_pattern, "iu", kin_word_source())                                                                \
    X(iso_date_pattern, "", R"re(^(\d{4})-(\d{2})-(\d{2})$)re")                                                 \
    X(year_era_pattern, "i", R"re(^(\d{1,4})(?:\s+(BCE|BC|CE|AD))?$)re")                                        \
    X(day_label_pattern, "i", R"re(^Day\s+(\d{1,4})$)re")                                                       \
    X(trailing_year_pattern, "", R"re((\d{3,4})\s*$)re")                                                        \
    X(of_separator_pattern, "", R"re(\s+of\s+)re")                                                              \
    X(whitespace_run_pattern, "", R"re(\s+)re")                                                                 \
    X(leading_the_pattern, "", R"re(^the\s+)re")                                                                \
    X(leading_to_pattern, "", R"re(^(?:to\s+))re")                                                              \
    X(article_pattern, "", R"re(\b(?:a|an|the)\s+)re")                                                          \
    X(exception_line_pattern, "iu", R"re(^(?:Exceptions?|Permitted|Unless):\s*(.+?)[.!]?$)re")                  \
    X(rule_line_split_pattern, "iu",                                                                            \
      R"re(\n+|(?<=[.!])\s+(?=(?:Rule|Magic rule|World rule|Law|Limitation|Exceptions?|Permitted|Unless):))re")  \
    X(rule_prefix_pattern, "i", R"re(^(?:Rule|Magic rule|World rule|Law|Limitation):)re")                       \
    X(world_rule_prefix_pattern, "i", R"re(^(?:Rule|Magic rule|World rule|Law):)re")                            \
    X(rule_cannot_pattern, "u",                                                                                 \
      R"re(^(?:(?:Rule|Magic rule|World rule|Law|Limitation):\s*)?(?:No\s+|All\s+)?([A-Z][\p{L}'’-]*(?:\s+[\p{L}'’-]+){0,3})\s+(?:cannot|can\s+never|may\s+never|are\s+unable\s+to|are\s+forbidden\s+to)\s+([a-z][\p{L}\s'-]{2,60}?)(?:\s+(?:unless|except\s+when|except\s+if|without)\s+(.+?))?[.!]?$)re") \
    X(generic_bearer_pattern, "i", R"re(^(?:mortal|one|person|human|mage|anyone|nobody)$)re")                   \
    X(rule_only_pattern, "u",                                                                                   \
      R"re(^(?:(?:Rule|Magic rule|World rule|Law|Limitation):\s*)?Only\s+([A-Za-z][\p{L}'’\s-]{2,50}?)\s+(?:can|may|are\s+able\s+to)\s+([a-z][\p{L}\s'-]{2,60}?)(?:\s+(?:unless|except)\s+(.+?))?[.!]?$)re") \
    X(travel_time_rule_pattern, "iu",                                                                           \
      R"re(^(?:Travel\s+time|Minimum\s+travel|Journey)\s+(?:from|between)\s+(.+?)\s+(?:to|and)\s+(.+?):\s*(\d+(?:\.\d+)?)\s*(days?|hours?)[.!]?$)re") \
    X(journey_length_pattern, "iu",                                                                             \
      R"re(^(.+?)\s+is\s+(?:at\s+least\s+)?(\d+(?:\.\d+)?)\s*(days?|hours?)(?:['’]s?)?\s+(?:journey|ride|sail|march|voyage|travel)\s+from\s+(.+?)[.!]?$)re") \
    X(resurrection_rule_pattern, "iu",                                                                          \
      R"re(^(?:(?:Rule|Magic rule|World rule|Law):\s*)?(.+?)\s+(?:can|may)\s+be\s+(?:resurrected|revived|restored\s+to\s+life)(?:\s+(?:once\s+)?(?:by|through|via|with)\s+(.+?))?[.!]?$)re") \
    X(parent_cue_pattern, "i", R"re(father|dad|mother|mum|mom)re")                                              \
    X(born_cue_pattern, "i", R"re(born)re")                                                                     \
    X(partner_cue_pattern, "i", R"re(spouse|husband|wife|guardian|mentor)re")                                   \
    X(member_cue_pattern, "i", R"re(member|loyal)re")                                                           \
    X(hair_cue_pattern, "i", R"re(hair)re")                                                                     \
    X(eyes_cue_pattern, "i", R"re(eyes)re")                                                                     \
    X(reside_cue_pattern, "i", R"re(lives|lived|resides|resided)re")                                            \
    X(life_event_cue_pattern, "i", R"re(born|died|perished|killed|slain)re")                                    \
    X(age_cue_pattern, "i", R"re(years?\s+old)re")                                                              \
    X(happened_cue_pattern, "i", R"re(happened|occurred|took\s+place)re")                                       \
    X(happened_or_began_cue_pattern, "i", R"re(happened|occurred|took\s+place|began|started)re")                \
    X(offspring_cue_pattern, "i", R"re(son|daughter|child)re")                                                  \
    X(revive_cue_pattern, "i", R"re(resurrected|revived|restored|brought\s+back|raised\s+from|reborn)re")       \
    X(knowledge_cue_pattern, "i", R"re(knew|know|learned|learnt)re")                                            \
    X(alive_cue_pattern, "i", R"re(alive|dead)re")                                                              \
    X(possess_cue_pattern, "i", R"re(carried|held|had|have|bore|wore|wielded)re")                               \
    X(order_cue_pattern, "i",                                                                                   \
      R"re(mage|wizard|priest|knight|warden|channeler|sorcerer|alchemist|healer|monk|paladin|initiate|mortal)re") \
    X(action_cue_pattern, "i", R"re(cast|opened|opens|wield|channel|summon|used|uses)re")

// Has to accept the same three arguments as the other expansions, though a declaration uses only
// the name. The returned reference stays valid for the rest of the program, so a caller may keep
// its address, as attribute_cue_pattern does.
#define MIREFOLD_DECLARE_FACT_PATTERN(name, flags, source) const Regex& name();
// Flags and group numbers of a row are part of what its callers rely on. Rows without "i", such as
// father_word_pattern and parent_role_pattern, match lower-case words only, so "Father" fails
// there. Groups differ between rows that read alike: "Travel time from Arden to Vale: 3 days"
// gives travel_time_rule_pattern Arden, Vale, 3 and days, while "Vale is 3 days' ride from Arden"
// gives journey_length_pattern Vale, 3, days and Arden. A new capturing group placed before an
// existing one shifts the numbers after it.
MIREFOLD_FACT_PATTERNS(MIREFOLD_DECLARE_FACT_PATTERN)
#undef MIREFOLD_DECLARE_FACT_PATTERN

struct FactPatternEntry {
    // The accessor's identifier, turned into text by the macro, so renaming an accessor renames
    // its entry too. The view points at a string literal and stays valid.
    std::string_view name;
    // The same flags the accessor compiles with; empty means a case-sensitive match without
    // Unicode mode. The rows that use \p classes all carry "u", and a new one of that sort needs
    // it as well.
    std::string_view flags;
    // Owns its text, unlike the two views above, because some rows build their source in a
    // function that returns a temporary string. A view of that would dangle once the table is
    // filled.
    std::string source;
    // A plain function pointer, so holding an entry costs no compilation. The first call compiles
    // the pattern, which means a check that all rows compile has to call each accessor and not
    // merely read the table.
    const Regex& (*accessor)();
};

// Every entry of the table in its listed order (for checks that all of them compile, and benchmarks).
const std::vector<FactPatternEntry>& fact_pattern_table();

// The cue pattern of an attribute key ("parent", "born", ...), or null for a key without a cue.
const Regex* attribute_cue_pattern(std::string_view attribute_key);

// "had|has|...|" followed by the kin list: the words «NOT_DESCRIBING» lists and «FEW» excludes.
const std::string& describing_stop_words_text();
// Capitalised words whose token form is in this set are not looked up as character names.
const std::unordered_set<std::string>& passage_stop_words();

}
