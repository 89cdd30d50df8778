// The tutorial table carried in the module: used until a refresh from the
// server has been stored. Textures come from the module's own art.
#include "loadingscene/LoadingScene.h"

#include "platform/runtime/Json.h"

namespace mirvo {

// The table is keyed by id as a string, "500" and "514". Each entry has a showTime and a
// `tutorial` array, one page for "500" and three for "514"; the array keeps the written order. A
// page places its pictures under `bg` and its texts under `text`, where each of the five languages
// en, vi, ph, km and my has its own block with position and format. A new page needs all five to
// match the others. The pages of "514" also carry an `fbf` block with an image name, a rate and a
// loop flag.
QJsonObject LoadingScene::defaultTutorialTable()
{
    // Parsed on the first call and kept for the rest of the run; C++ makes the initialisation of a
    // local static happen once even with several threads. The parse result is dereferenced at
    // once, so the text must stay a valid JSON object: a trailing comma is already an error. In
    // the raw string `\n` remains two characters, which the JSON parser turns into a line break.
    // The source has to be compiled as UTF-8, or the Vietnamese, Khmer and Burmese texts are
    // spoiled. Colours are strings because JSON has no hexadecimal numbers.
    static const QJsonObject table = *platform::json::parseObject(QByteArrayLiteral(R"__({
 "500": {
  "showTime": 30000,
  "assets": {},
  "tutorial": [
   {
    "bg": {
     "img1": {
      "x": 150,
      "y": 300,
      "img": "ld_500_img_1"
     },
     "img2": {
      "x": 400,
      "y": 300,
      "img": "ld_500_img_2"
     },
     "img3": {
      "x": 650,
      "y": 300,
      "img": "ld_500_img_3"
     },
     "img4": {
      "x": 900,
      "y": 300,
      "img": "ld_500_img_4"
     },
     "img5": {
      "x": 150,
      "y": 470,
      "img": "ld_500_img_5"
     },
     "img6": {
      "x": 400,
      "y": 470,
      "img": "ld_500_img_6"
     },
     "img7": {
      "x": 650,
      "y": 470,
      "img": "ld_500_img_7"
     },
     "img8": {
      "x": 900,
      "y": 470,
      "img": "ld_500_img_8"
     }
    },
    "text": {
     "en": {
      "title": {
       "x": 150,
       "y": 70,
       "content": "How to play fishing",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 40,
        "color": "0xffd24a",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      },
      "body": {
       "x": 150,
       "y": 120,
       "content": "Aim with a touch, fire with the gun of your choice.\nBigger fish pay more coins.",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 26,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "vi": {
      "title": {
       "x": 150,
       "y": 70,
       "content": "Cách chơi bắn cá",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 40,
        "color": "0xffd24a",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      },
      "body": {
       "x": 150,
       "y": 120,
       "content": "Chạm để ngắm, bắn bằng khẩu súng bạn chọn.\nCá càng lớn thưởng càng nhiều xu.",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 26,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "ph": {
      "title": {
       "x": 150,
       "y": 70,
       "content": "Paano maglaro ng pangingisda",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 40,
        "color": "0xffd24a",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      },
      "body": {
       "x": 150,
       "y": 120,
       "content": "Pindutin para tumutok, bumaril gamit ang napiling baril.\nMas malaking isda, mas maraming barya.",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 26,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "km": {
      "title": {
       "x": 150,
       "y": 70,
       "content": "របៀបលេងបាញ់ត្រី",
       "tf": {
        "font": "KhmerOS",
        "size": 40,
        "color": "0xffd24a",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      },
      "body": {
       "x": 150,
       "y": 134,
       "content": "ប៉ះដើម្បីតម្រង់ ហើយបាញ់ដោយកាំភ្លើងដែលអ្នកជ្រើស។",
       "tf": {
        "font": "KhmerOS",
        "size": 26,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "my": {
      "title": {
       "x": 150,
       "y": 70,
       "content": "ငါးပစ်နည်း",
       "tf": {
        "font": "Padauk",
        "size": 40,
        "color": "0xffd24a",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      },
      "body": {
       "x": 150,
       "y": 134,
       "content": "ထိ၍ ချိန်ပါ၊ သင်ရွေးသော သေနတ်ဖြင့် ပစ်ပါ။",
       "tf": {
        "font": "Padauk",
        "size": 26,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     }
    }
   }
  ]
 },
 "514": {
  "showTime": 5000,
  "assets": {},
  "tutorial": [
   {
    "bg": {
     "img": {
      "x": 490,
      "y": 330,
      "img": "ld_514_img_1"
     }
    },
    "text": {
     "en": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "Spin to line up three symbols",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "vi": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "Quay để xếp ba biểu tượng",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "ph": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "Paikutin para magkatugma ang tatlo",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "km": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "បង្វិលដើម្បីតម្រៀបរូបបី",
       "tf": {
        "font": "KhmerOS",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "my": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "သင်္ကေတသုံးခု တန်းစီရန် လှည့်ပါ",
       "tf": {
        "font": "Padauk",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     }
    },
    "fbf": {
     "icon": {
      "img": "ld_514_icon_",
      "fps": 12,
      "x": 420,
      "y": 330,
      "loop": true
     }
    }
   },
   {
    "bg": {
     "img": {
      "x": 490,
      "y": 330,
      "img": "ld_514_img_2"
     }
    },
    "text": {
     "en": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "Raise the bet for bigger wins",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "vi": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "Tăng cược để thắng lớn hơn",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "ph": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "Taasan ang taya para sa mas malaking panalo",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "km": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "បង្កើនការភ្នាល់ដើម្បីឈ្នះធំ",
       "tf": {
        "font": "KhmerOS",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "my": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "ပိုကြီးသောအနိုင်အတွက် လောင်းကြေးတိုးပါ",
       "tf": {
        "font": "Padauk",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     }
    },
    "fbf": {
     "icon": {
      "img": "ld_514_icon_",
      "fps": 12,
      "x": 420,
      "y": 330,
      "loop": true
     }
    }
   },
   {
    "bg": {
     "img": {
      "x": 490,
      "y": 330,
      "img": "ld_514_img_3"
     }
    },
    "text": {
     "en": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "Free spins come with the wild",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "vi": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "Vòng quay miễn phí đến cùng biểu tượng wild",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "ph": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "May libreng ikot kasama ang wild",
       "tf": {
        "font": "UTM Swiss Condensed",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "km": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "ការបង្វិលឥតគិតថ្លៃមកជាមួយ wild",
       "tf": {
        "font": "KhmerOS",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     },
     "my": {
      "t": {
       "x": 420,
       "y": 470,
       "content": "wild နှင့်အတူ အခမဲ့လှည့်ခွင့်",
       "tf": {
        "font": "Padauk",
        "size": 30,
        "color": "0xffffff",
        "horizontalAlign": "left",
        "verticalAlign": "top"
       }
      }
     }
    },
    "fbf": {
     "icon": {
      "img": "ld_514_icon_",
      "fps": 12,
      "x": 420,
      "y": 330,
      "loop": true
     }
    }
   }
  ]
 }
})__"));
    // Returned by value: QJsonObject shares its data until one side writes, so the copy is cheap
    // and a caller that changes its own leaves the table as it is. Members of an object come out
    // sorted by key, not as written above, so img1 to img8 appear in order through their names,
    // and an "img10" would sort before "img2".
    return table;
}

} // namespace mirvo
