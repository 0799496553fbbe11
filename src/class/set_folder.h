#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "class_set.h"

namespace classroom {

// Where each part of a set stands in its folder, made with grading in mind:
//   index.csv                    label,seed,name: a line a variant, in order
//   quiz.xml                     the set as a quiz to import
//   handouts/LABEL/sheet.txt     the sheet
//   handouts/LABEL/LABEL.csv     the blank answer file, handed back filled in
//   handouts/LABEL/chart.svg     a blank chart to draw on
//   runs/LABEL.txt               the run, as `scheduler` writes it
//   keys/LABEL.csv               the key: the answer file filled in
namespace set_layout {
inline constexpr char kIndex[] = "index.csv";
inline constexpr char kIndexHeader[] = "label,seed,name";
inline constexpr char kQuiz[] = "quiz.xml";
inline constexpr char kHandouts[] = "handouts";
inline constexpr char kRuns[] = "runs";
inline constexpr char kKeys[] = "keys";
inline constexpr char kSheet[] = "sheet.txt";
inline constexpr char kChart[] = "chart.svg";
std::string runPath(const std::string& dir, const std::string& label);
}  // namespace set_layout

// The statuses a set's commands end with when they fail: 2 for what the
// command asks (a set that cannot be made as asked, a folder that is not a
// set), 1 for a file that cannot be read or written.
inline constexpr int kAskedStatus = 2;
inline constexpr int kFailedStatus = 1;

// A set that cannot be made or read: the message, and the status to exit
// with.
class SetError : public std::runtime_error {
 public:
  SetError(const std::string& message, int status) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// What `scheduler-class set` makes: the variants, labelled and named, drawn
// from `seed` under `design`, into the folder `dir`.
struct SetRequest {
  SetDesign design;
  std::uint64_t seed = 0;
  std::vector<std::string> labels;
  std::vector<std::string> names;  // as many as the labels
  std::string dir;
  bool force = false;  // replace a set already in `dir`
};

// Checks that `dir` can take a new set: a new name, an empty folder, or with
// `force` a folder holding a set and nothing else. Throws SetError (status 2)
// naming what is in the way.
void checkSetFolder(const std::string& dir, bool force);

// Draws every variant (see drawVariant) and writes the set into request.dir,
// whole or not at all: into a new folder beside it, renamed to it once every
// file is written. Until then SIGINT, SIGTERM and SIGHUP remove the new
// folder and end the command as they would have. Returns the variants.
// Throws SetError, and NoDrawShows (nothing written).
std::vector<Variant> writeSet(const SetRequest& request);

// The labels of a set of `count` variants: 1 to `count`, with zeros before
// them up to the width of `count` (01 to 30).
std::vector<std::string> numberedLabels(int count);

}  // namespace classroom
