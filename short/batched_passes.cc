/*
 * Does the work of either pass on one batch of records; nothing is kept from batch to batch, so
 * the caller must merge the names and write the texts in the order of the batches.
 */
#include "short/batched_passes.h"

#include "common/files.h"
#include "short/rename_pass.h"

namespace kv::short_names {

ProgramNames names_of_batch(const RecordBatch& batch) {
  ProgramNames names;
  for (std::size_t i = 0; i < batch.size(); ++i) names.take(batch[i]);
  return names;
}

void rename_batch(const RecordBatch& batch, const RenameMap& renames,
                  LineEnd line_end, std::string& text) {
  text.clear();
  Renamer renamer(renames);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const std::string_view renamed = renamer.rename(batch[i]);
    if (is_written(renamed)) append_file_record(text, renamed, line_end);
  }
}

}  // namespace kv::short_names
