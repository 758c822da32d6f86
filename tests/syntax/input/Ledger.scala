// SPDX-License-Identifier: BSD-3-Clause
package org.example.ledger

import scala.collection.mutable
import scala.concurrent.{Future, ExecutionContext as EC}
import scala.util.given
import java.time.*

/** A double-entry ledger.
  *
  * Entries are kept in order; see [[Ledger.balance]] for totals.
  * {{{
  * val l = Ledger.empty
  * l.post(Entry("rent", -1200.0))
  * }}}
  *
  * @tparam A the account key
  * @param name the ledger's display name
  * @note $fiscalYear decides how entries are grouped.
  * @todo support currencies
  */
final case class Ledger[A](name: String, entries: Vector[Entry[A]] = Vector.empty):
  def post(entry: Entry[A]): Ledger[A] = copy(entries = entries :+ entry)

  def balance(account: A): BigDecimal =
    entries.filter(_.account == account).map(_.amount).sum

  def report: String =
    val lines = for e <- entries yield s"${e.account}%-10s ${e.amount}"
    lines.mkString("\n")
end Ledger

enum Kind derives CanEqual:
  case Debit, Credit
  case Adjustment(reason: String)

sealed trait Shape
object Shape:
  opaque type Meters = Double
  inline val Limit = 0x7FFF_FFFFL
  val Ratio = 1.5e-3f + .25 + 2d
  val Million = 1_000_000

trait Formatter[T]:
  extension (t: T) def pretty: String

given Formatter[Int] with
  extension (t: Int) def pretty: String = f"$t%,d units"

open class Account(val id: Long, protected var owner: String) extends AnyRef with Serializable {
  private lazy val created = LocalDate.now()
  override def toString = s"Account($id, $owner, created $created, $$cash)"
  def +(other: Account): Account = new Account(id + other.id, owner)
}

object Ledger {
  def empty[A]: Ledger[A] = Ledger[A]("unnamed")

  @deprecated("use post", since = "2.1")
  def add[A](l: Ledger[A], e: Entry[A]) = l.post(e)

  def classify(value: Any): String = value match {
    case null => "nothing"
    case n: Int if n > 0 => "positive"
    case s: String => raw"path\to\$s"
    case Some(x) => s"some ${x.toString.toUpperCase}"
    case None | Nil => "empty"
    case _ => "other"
  }

  def retry[T](times: Int)(body: => T)(using ec: EC): Future[T] =
    require(times >= 0, "times must not be negative")
    var left = times
    while left > 0 do
      left -= 1
    Future(body)

  def parse(text: String): Either[String, Int] =
    try Right(text.trim.toInt)
    catch case e: NumberFormatException => Left(s"not a number: \"$text\"")
    finally println("parsed")

  @main def run(args: String*): Unit =
    val quote = '"'
    val tab = '\t'
    val banner = """Ledger "tool"
      |  version 2
      |""".stripMargin
    val json = s"""{"name": "${args.headOption.getOrElse("none")}"}"""
    val total = (1 to 10).foldLeft(0)((acc, n) => acc + n * 2)
    val keys = Map("a" -> 1, "b" -> 2).keys.toList
    if total > 50 then println(banner) else println(json)
    val `type` = summon[Formatter[Int]]
    val wrapped = Option(total).map(identity).fold(0)(_ + 1)
    /* TODO: /* nested */ drop this */
    println(s"$quote$tab$total ${keys.length}")
}

// Each line below is a mistake the compiler rejects.
val leadingZero = 007
val badEscape = "bad \q escape"
// vim: ft=scala
