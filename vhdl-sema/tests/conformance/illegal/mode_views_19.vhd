-- Mode views: an unresolved record subtype, element views of the elements' types, and port
-- subtypes that fit the view (an array of the record for a view in parentheses).
package views is
  type rec is record
    a : bit;
    b : bit;
  end record;
  type other is record
    a : bit;
  end record;
  view master of rec is
    a : out;
    b : in;
  end view;
  type recs is array (natural range <>) of rec;
end package;

package bad_views is
  use work.views.all;
  type rec_arr is array (natural range <>) of rec;
  function resolve_rec(v : rec_arr) return rec;
  subtype resolved_rec is resolve_rec rec;
  view resolved_view of resolved_rec is
    a : out;
    b : in;
  end view;
  type outer is record
    one : rec;
    many : other;
  end record;
  view outer_view of outer is
    one : view master;
    many : view (master);
  end view;
end package;

use work.views.all;
entity ports is
  port (p : view master of rec;
        q : view (master) of rec;
        r : view master of other;
        s : view (master) of recs(0 to 1);
        t : view master);
end entity;
