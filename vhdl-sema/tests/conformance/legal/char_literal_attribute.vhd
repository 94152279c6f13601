-- A user attribute of a character literal, named with its signature.
package levels is
  type level is ('0', '1', 'Z');
  attribute label_of : string;
  attribute label_of of 'Z' [return level] : literal is "high impedance";
  constant z_label : string := 'Z' [return level]'label_of;
end package;
