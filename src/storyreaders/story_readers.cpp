/*
 * Runs the readers one after another over the same chapters and gathers their hits and candidate
 * pairs in one StoryReading. Each step reads fields filled by earlier ones, so the order of the
 * statements matters: the word count feeds the people index, the index feeds most readers, and
 * each candidate step needs the hits of its own subject.
 */
#include "storyreaders/story_readers.hpp"

namespace mirefold::storyreaders {

StoryReading read_story(const std::vector<ReaderChapter>& chapters)
{
    StoryReading out;
    out.words = chapter_word_count(chapters);
    out.people = people_in_passages(chapters, out.words);
    out.ages = read_ages(chapters, out.people);
    out.age_pairs = age_candidates(out.ages, READER_PAIR_CAP);
    out.years = read_years(chapters);
    // Needs the ages as well as the years, so both have to be read by now.
    out.year_triples = year_candidates(chapters, out.ages, out.years);
    out.relations = read_relations(chapters, out.people);
    out.relation_pairs = relation_candidates(out.relations, READER_PAIR_CAP);
    out.deaths = read_deaths(chapters, out.people);
    out.acts = read_after_death_acts(chapters, out.people);
    out.ambiguous_names = death_name_pattern(chapters, out.people);
    // The ambiguous names have to be filled in before the deaths are paired with later acts.
    out.death_pairs = death_candidates(out.deaths, out.acts, READER_PAIR_CAP, out.ambiguous_names);
    out.limits = read_stated_limits(chapters, out.people);
    out.skill_acts = read_skill_acts(chapters, out.people);
    out.limit_pairs = limit_candidates(chapters, out.limits, out.skill_acts, READER_PAIR_CAP);
    out.first_meetings = read_first_meetings(chapters, out.people);
    out.acquaintances = read_acquaintance(chapters, out.people);
    out.knowledge_pairs = knowledge_candidates(out.first_meetings, out.acquaintances, READER_PAIR_CAP);
    out.places = read_places(chapters, out.people);
    out.place_pairs = place_candidates(chapters, out.places, PLACE_PAIR_CAP, capitalised_word_counts(chapters));
    out.objects = read_objects(chapters, out.people);
    out.object_pairs = object_candidates(chapters, out.objects, OBJECT_PAIR_CAP);
    out.days = read_weekdays(chapters);
    out.day_pairs = day_candidates(chapters, out.days);
    return out;
}

}
