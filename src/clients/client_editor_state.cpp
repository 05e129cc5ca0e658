#include "clients/client_editor_state.h"

namespace vt {

ClientEditorState& clientEditorState() {
  static ClientEditorState state;
  return state;
}

}  // namespace vt
