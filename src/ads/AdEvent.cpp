/*
 * Turns an ad event into text by a plain switch that keeps no state. Each label is spelled exactly
 * like its enumerator, so a renamed or added event has to be changed here as well.
 */
#include "ads/AdEvent.h"

namespace tr {

std::string AdEventName(AdEvent event) {
  // There is no default case, so compilers that check switches over enumerations can warn when a
  // new member has no name here.
  switch (event) {
    case AdEvent::banner_req: return "banner_req";
    case AdEvent::banner_loaded: return "banner_loaded";
    case AdEvent::banner_failed: return "banner_failed";
    case AdEvent::banner_show: return "banner_show";
    case AdEvent::banner_close: return "banner_close";
    case AdEvent::banner_click: return "banner_click";
    case AdEvent::banner_dispose: return "banner_dispose";
    case AdEvent::banner_event: return "banner_event";
    case AdEvent::interstitial_req: return "interstitial_req";
    case AdEvent::interstitial_loaded: return "interstitial_loaded";
    case AdEvent::interstitial_failed: return "interstitial_failed";
    case AdEvent::interstitial_opened: return "interstitial_opened";
    case AdEvent::interstitial_closed: return "interstitial_closed";
    case AdEvent::interstitial_click: return "interstitial_click";
    case AdEvent::interstitial_dispose: return "interstitial_dispose";
    case AdEvent::interstitial_event: return "interstitial_event";
    case AdEvent::video_req: return "video_req";
    case AdEvent::video_loaded: return "video_loaded";
    case AdEvent::video_loaded_failed: return "video_loaded_failed";
    case AdEvent::video_opened: return "video_opened";
    case AdEvent::video_opened_failed: return "video_opened_failed";
    case AdEvent::video_closed: return "video_closed";
    case AdEvent::video_earned_reward: return "video_earned_reward";
    case AdEvent::video_event: return "video_event";
  }
  // Reached only when no case matched; a value of 24 cast to AdEvent gives "24". The cast is
  // needed because std::to_string takes no scoped enumeration.
  return std::to_string(static_cast<int32_t>(event));
}

}  // namespace tr
