/*
 * Keeps copies of pictures and tells registered clients about each addition, clearing and the
 * list's end. Clients are held as plain pointers, so one that dies first must unregister.
 */
#include "ui/image_list.h"

#include <algorithm>

namespace ui {

TImageList::~TImageList() {
  // A client may unregister while it hears of the end.
  const std::vector<TImageListClient*> clients = clients_;
  for (TImageListClient* client : clients) client->ImagesGone(*this);
}

int TImageList::Add(const TPicture& picture) {
  // Assign leaves the source's OnChange behind.
  pictures_.emplace_back().Assign(picture);
  Changed();
  return Count() - 1;
}

// The pointer holds only until the next Add or Clear.
const TPicture* TImageList::Picture(int index) const {
  return index >= 0 && index < Count() ? &pictures_[index] : nullptr;
}

void TImageList::Clear() {
  pictures_.clear();
  Changed();
}

void TImageList::RegisterChanges(TImageListClient* client) {
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

void TImageList::UnRegisterChanges(TImageListClient* client) { std::erase(clients_, client); }

void TImageList::Changed() {
  // Iterates a copy, since a client may register or unregister during the call.
  const std::vector<TImageListClient*> clients = clients_;
  for (TImageListClient* client : clients) client->ImagesChanged(*this);
}

}  // namespace ui
