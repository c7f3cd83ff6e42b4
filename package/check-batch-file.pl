#!/usr/bin/perl
# The release check's rules for one batch file, as cmd.exe will read it:
#
#   check-batch-file.pl NAME FILE
#
# cmd.exe reads a batch file byte by byte in the console's OEM code page
# (852 on a Polish Windows, 437 elsewhere), not in code page 1250 or UTF-8,
# and it finds labels and `goto` targets reliably only in files whose lines
# end with CR LF. So:
#   - a line that ends with LF alone is a problem (counted once per file);
#   - a byte above 127 is a problem, since it becomes another character and
#     the path or command holding it fails; in a comment (`rem`, `::`) or in
#     the text an `echo` shows it is only shown wrong: a warning. What an
#     `echo` writes to a file (after `>`) is a file name, so a problem again;
#   - a UTF-8 byte order mark is a problem: cmd.exe takes it as part of the
#     first command.
# Prints one line per finding, "NAME:LINE: text" for a problem and
# "NAME:LINE: warning: text" for a warning; exits 1 when it found a problem.
use strict;
use warnings;
use utf8;
binmode STDOUT, ':encoding(UTF-8)';

my ($name, $path) = @ARGV;
die "usage: check-batch-file.pl NAME FILE\n" unless defined $path;
open my $fh, '<:raw', $path or die "check-batch-file.pl: $path: $!\n";
my $data = do { local $/; <$fh> };
close $fh;

# Code page 1250's characters for the bytes 0x80-0xFF, "?" where it has none.
my $cp1250 = "€?‚?„…†‡?‰Š‹ŚŤŽŹ?‘’“”•–—?™š›śťžź\x{A0}ˇ˘Ł¤Ą¦§¨©Ş«¬­®Ż°±˛ł´µ¶·¸ąş»Ľ˝ľżŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐŃŇÓÔŐÖ×ŘŮÚŰÜÝŢßŕáâăäĺćçčéęëěíîďđńňóôőö÷řůúűüýţ˙";

my $problems = 0;
sub problem { my ($line, $text) = @_; print "$name:$line: $text\n"; $problems++; }
sub warning { my ($line, $text) = @_; print "$name:$line: warning: $text\n"; }

# The characters above 127 in a piece of a line, each named as what it
# most likely is: a UTF-8 sequence when the bytes form one, else a code page
# 1250 byte. Returns "X" (bytes ..., encoding), one per distinct character.
sub characters {
  my ($bytes) = @_;
  my (@names, %seen);
  while ($bytes =~ /([\xC2-\xDF][\x80-\xBF]|[\xE0-\xEF][\x80-\xBF]{2}|[\xF0-\xF4][\x80-\xBF]{3}|[\x80-\xFF])/g) {
    my $raw = $1;
    next if $seen{$raw}++;
    my $hex = join ' ', map { sprintf '%02X', ord } split //, $raw;
    my ($char, $how);
    if (length $raw > 1) {
      $char = $raw;
      utf8::decode($char);
      $how = "UTF-8 bytes $hex";
    } else {
      $char = substr $cp1250, ord($raw) - 0x80, 1;
      $how = "byte $hex, code page 1250";
    }
    $char = 'no-break space' if $char eq "\x{A0}";
    $char = 'soft hyphen' if $char eq "\x{AD}";
    push @names, "\"$char\" ($how)";
  }
  return join ', ', @names;
}

my $cp = 'cmd.exe reads batch files in the console\'s code page (852 on a Polish Windows, 437 elsewhere)';

my @lines = split /(?<=\n)/, $data;
my ($lfAlone, $firstLf) = (0, 0);
for my $i (0 .. $#lines) {
  my $n = $i + 1;
  my $text = $lines[$i];
  if ($text =~ /(?<!\r)\n\z/) {
    $firstLf ||= $n;
    $lfAlone++;
  }
  $text =~ s/\r?\n\z//;
  if ($n == 1 && $text =~ s/\A\xEF\xBB\xBF//) {
    problem($n, 'the file starts with a UTF-8 byte order mark (bytes EF BB BF), which cmd.exe '
              . 'takes as part of the first command; save the file without it (as plain ASCII text)');
  }
  next unless $text =~ /[\x80-\xFF]/;

  # What the line is: a comment, a text that echo shows, or a command.
  my $body = $text;
  $body =~ s/\A[ \t]*\@?[ \t]*//;
  if ($body =~ /\A(?:rem(?:[ \t]|\z)|::)/i) {
    warning($n, characters($text) . " in a comment: $cp, so it is shown as another character "
              . '(harmless)');
    next;
  }
  if ($body =~ /\Aecho(?:[ \t.:(]|\z)/i) {
    # Up to the first unescaped redirection the text is only shown; after
    # it comes a file name or a command.
    my ($shown, $rest) = $body =~ /\A((?:[^<>|^]|\^.)*)(.*)\z/s;
    warning($n, characters($shown) . " in a text that echo shows: $cp, so the player sees "
              . 'another character (harmless)') if $shown =~ /[\x80-\xFF]/;
    $body = $rest;
    next unless $body =~ /[\x80-\xFF]/;
  }
  problem($n, characters($body) . " in a command: $cp, so it turns into another character and "
            . 'the command fails; use only ASCII characters (no Polish letters) in file names, '
            . 'folders and commands');
}
if ($lfAlone) {
  my $how = $lfAlone == 1 ? 'line ends' : "$lfAlone lines end";
  problem($firstLf, "$how with LF alone (first: line $firstLf), not CR LF: cmd.exe misreads labels and "
                  . 'goto in such files; save it with Windows line ends (CR LF)');
}
exit($problems ? 1 : 0);
